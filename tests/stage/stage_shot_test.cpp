// `stagebook shot --stage`: the stage drawn headless, and the mistakes it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;

// The arguments are one command line, so callers quote a value that contains a space, such as
// 'Emma, Stephen', to keep it together.
CommandRun shot(const std::string& args) { return sb::testing::RunStagebook("shot " + args); }

// Checks the exit code and that a file was written, not what the picture shows. The location is
// given in lower case and the names are separated by a comma and a space, and both forms must be
// accepted.
TEST(StageShot, DrawsALocationWithTwoCharacters) {
    sb::testing::ScratchFolder out;
    const std::string file = out.str() + "/stage.png";
    CommandRun r =
        shot("--stage library --chars 'Emma, Stephen' --size 270x480 --out '" + file + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(file)) << r.output;
}

// A refusal has three marks: exit code 2, a message that names the mistake, and no output file.
TEST(StageShot, RefusesWhatTheStageCannotShow) {
    sb::testing::ScratchFolder out;
    const std::string file = out.str() + "/stage.png";
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--stage MOON", "MOON is not a location"},
        {"--stage BOSTON --chars Emma,Narrator", "Narrator is not a character"},
        {"--stage BOSTON --chars Emma,Nick,Chris", "two slots"},
        {"--chars Emma", "say what to draw"},
        {"--demo --stage BOSTON", "say what to draw"},
    };
    for (const Case& c : cases) {
        // All cases write to the same path, so a file left by one of them would fail the later
        // ones too.
        CommandRun r = shot(std::string(c.args) + " --size 270x480 --out '" + file + "'");
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.args;
    }
}

}  // namespace
