// The log file: every line, warnings marked, a bounded size, the previous run kept.
#include "platform/core/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "support/scratch_folder.h"

namespace sb {
namespace {

// Gives the whole file as one string, and an empty string if the file cannot be opened.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each block is one run of the program: the log file closes at the end of its scope, and the next
// constructor moves it to ".1". The third run thus pushes the second into ".1", over the first.
TEST(LogFile, KeepsThisRunAndThePreviousOneWithinItsLimit) {
    sb::testing::ScratchFolder folder;
    const auto path = folder.path() / "stagebook.log";
    {
        LogFile first(path);
        ASSERT_TRUE(first.ok());
        Log::Write("first run");
    }
    {
        // 50 lines are far more than 200 bytes can hold, so the file stops partway and notes the
        // size limit. The 80 bytes allowed below leave room for that note.
        LogFile second(path, 200);
        Log::Warn("disk full");
        for (int i = 0; i < 50; ++i) Log::Write("line " + std::to_string(i));
    }
    {
        LogFile third(path);
        Log::Write("third run");
    }
    const std::string now = read(path), previous = read(path.string() + ".1");
    EXPECT_NE(now.find("third run"), std::string::npos);
    EXPECT_NE(previous.find("warning: disk full"), std::string::npos) << previous;
    EXPECT_NE(previous.find("size limit"), std::string::npos) << previous;
    EXPECT_EQ(previous.find("line 49"), std::string::npos) << "beyond the limit";
    EXPECT_LE(previous.size(), 200u + 80u);
    EXPECT_EQ(read(path).find("first run"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".2")) << "two runs, no more";
    // With no log file object alive, this line must not reach the file on disk.
    Log::Write("after the file closed");
    EXPECT_EQ(read(path).find("after the file closed"), std::string::npos);
}

TEST(LogFile, NeverWritesThroughALink) {
    sb::testing::ScratchFolder folder;
    const auto target = folder.Write("target.txt", "keep me");
    const auto path = folder.path() / "stagebook.log";
    // Both names are links to the same target, so rotating the old log and opening the new one
    // each meet a link. The target must keep its text through both.
    std::filesystem::create_symlink(target, path.string() + ".1");  // moved over by rotation
    std::filesystem::create_symlink(target, path);
    LogCapture log;
    {
        LogFile file(path);
        Log::Write("a line");
    }
    EXPECT_EQ(read(target), "keep me");
}

}  // namespace
}  // namespace sb
