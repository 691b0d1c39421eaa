// The headless player's reading commands, as a script author runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::RunStagebook;

std::string script(const sb::testing::ScratchFolder& dir, const std::string& text) {
    std::string path = (dir.path() / "script.txt").string();
    std::ofstream(path) << text;
    return path;
}

TEST(ReadingCommands, SetAndHistoryAnswerInTheTranscriptAndKeepTheSettings) {
    sb::testing::ScratchFolder dir;
    const std::string save = (dir.path() / "save").string();
    const std::string run = "play --headless --save '" + save + "' --script '";
    sb::testing::CommandRun r =
        RunStagebook(run +
                     script(dir,
                            "set text-speed instant\nclose-ad\npress PlayButton\npress Play\n"
                            "wait 1.5\nclose-ad\nwait 2\ntap\nhistory\n") +
                     "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("reading: text-speed instant"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("> history\nBoston in September."), std::string::npos) << r.output;

    // Kept on the device: the next run starts with it.
    r = RunStagebook(run + script(dir, "set\n") + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("> set\ntext-speed instant\nauto off\n"), std::string::npos)
        << r.output;

    r = RunStagebook(run + script(dir, "# a typo\nset text-speed quick\n") + "'");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find(":2: text-speed is slow, normal, fast or instant"), std::string::npos)
        << r.output;
}

}  // namespace
