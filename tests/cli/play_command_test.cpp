// stagebook play run as a player or an author runs it: scripts, stories played from their
// documents, and the figures --stats reports at exit. The test environment has no display,
// so scripts play headless here; tests/frontend/window_test.cpp plays them in a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;

CommandRun run(const std::string& args) {
    return sb::testing::RunStagebook(args);
}

const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";
const std::string kChapter1Script = std::string(STAGEBOOK_BENCH_DIR) + "/scripts/chapter1.txt";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlayCommand, TheChapterScriptPlaysChapterOneToItsEndAndStatsFollowTheTranscript) {
    CommandRun r = run("play --headless --stats --script '" + kChapter1Script + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::size_t end = r.output.rfind("screen: chapter done");
    ASSERT_NE(end, std::string::npos) << "the chapter did not end:\n"
                                      << r.output.substr(r.output.size() - 600);
    EXPECT_NE(r.output.find("gems: 6", end), std::string::npos) << "the first finish earns a gem";
    const std::size_t stats = r.output.find("frames drawn: ", end);
    ASSERT_NE(stats, std::string::npos);
    for (const char* line : {"frame time: p50 ", ", max ", "peak texture bytes: 0", "peak RSS: "})
        EXPECT_NE(r.output.find(line, stats), std::string::npos) << line;
}

TEST(PlayCommand, StoriesPlayStraightFromTheirDocuments) {
    sb::testing::ScratchFolder stories;
    stories.Write("en/CHAPTER1.txt", readFile(kFixtures + "/en/CHAPTER1.txt"));
    sb::testing::ScratchFolder folder;
    folder.Write("script.txt", "close-ad\npress Play\npress Play\nwait 2\nclose-ad\nwait 3\n");
    CommandRun r = run("play --headless --stories '" + stories.str() + "' --script '" +
                       (folder.path() / "script.txt").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("You came back!"), std::string::npos) << r.output;
}

TEST(PlayCommand, ATextureBudgetOrAWindowSizeOutOfRangeIsRefused) {
    struct Case {
        std::string option;
        const char* says;
    };
    const Case cases[] = {
        {"--texture-budget '3'", "--texture-budget needs a number of MiB"},
        {"--texture-budget 'abc'", "--texture-budget needs a number of MiB"},
        {"--texture-budget '5000'", "--texture-budget needs a number of MiB"},
        {"--texture-budget ''", "--texture-budget needs a number of MiB"},
        {"--size '1080'", "--size needs WIDTHxHEIGHT"},
        {"--size '1080x1920x3'", "--size needs WIDTHxHEIGHT"},
        {"--size '10x1920'", "--size needs WIDTHxHEIGHT"},
        {"--size 'x'", "--size needs WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        CommandRun r = run("play --headless --script x " + c.option);
        EXPECT_EQ(r.code, 2) << c.option;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.option << "\n" << r.output;
    }
}

}  // namespace
