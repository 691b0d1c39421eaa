// The stagebook command's authors' tools, run as an author runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;

CommandRun run(const std::string& args) { return sb::testing::RunStagebook(args); }

const std::string kContent = STAGEBOOK_CONTENT_DIR;
const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";

// A picture's size from its PNG header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    unsigned char h[24] = {};
    if (!f) return {0, 0};
    const std::size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (got < sizeof h) return {0, 0};
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

// A script's picture is drawn as `play --headless` plays: at the size asked for, on the
// save folder named, with the story documents named.
TEST(Commands, ShotOfAScriptTakesTheSizeTheSaveAndTheStories) {
    sb::testing::ScratchFolder dir;
    const std::filesystem::path script = dir.path() / "home.txt";
    {
        std::FILE* f = std::fopen(script.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("press X\nwait 0.5\n", f);
        std::fclose(f);
    }
    const std::filesystem::path stories = dir.path() / "stories" / "en";
    std::filesystem::create_directories(stories);
    std::filesystem::copy_file(kContent + "/stories/en/CHAPTER1.txt", stories / "CHAPTER1.txt");
    const std::string out = (dir.path() / "home.png").string();
    const std::string save = (dir.path() / "save").string();
    CommandRun r = run("shot --script '" + script.string() + "' --out '" + out +
                       "' --size 1200x1600 --save '" + save + "' --stories '" +
                       (dir.path() / "stories").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(pngSize(out), std::make_pair(1200, 1600));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(save) / "progress.db"));

    // Stories that do not import stop the shot, naming the document.
    const std::filesystem::path broken = dir.path() / "broken" / "en";
    std::filesystem::create_directories(broken);
    {
        std::FILE* f = std::fopen((broken / "CHAPTER1.txt").string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("{\"passages\": [", f);
        std::fclose(f);
    }
    r = run("shot --script '" + script.string() + "' --out '" + out + "' --stories '" +
            (dir.path() / "broken").string() + "'");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("CHAPTER1.txt"), std::string::npos) << r.output;
    EXPECT_EQ(run("shot --demo --out '" + out + "' --save '" + save + "'").code, 2);
}

// Without a display the game plays in the terminal: an ad that comes up stays on screen for
// the player to close, with its countdown, rather than being waited out.
TEST(Commands, TheTerminalPlayerLeavesAnAdForThePlayerToClose) {
    sb::testing::ScratchFolder dir;
    const std::filesystem::path input = dir.path() / "keys.txt";
    {
        std::FILE* f = std::fopen(input.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("wait 5\npress Continue\npress X\nwait 1\npress X\nquit\n", f);
        std::fclose(f);
    }
    CommandRun r =
        run("play --save '" + (dir.path() / "save").string() + "' < '" + input.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto continued = r.output.find("screen: loading (100%)");
    ASSERT_NE(continued, std::string::npos) << r.output;
    const auto ad = r.output.find("screen: ad: interstitial (closes in 5 s)", continued);
    EXPECT_NE(ad, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screen: home", ad), std::string::npos) << r.output;
}

TEST(Commands, CheckPassesOnTheBundledStoryInEveryLanguage) {
    CommandRun r = run("check --data '" + kContent + "/stories'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("enChapter1: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" 0 errors"), std::string::npos) << r.output;
}

TEST(Commands, ImportWritesOneTemplatePerChapterAndSaysWhatItMade) {
    sb::testing::ScratchFolder out;
    CommandRun r = run("import --lang en --data '" + kFixtures + "' --out '" + out.str() + "' --chapter 1");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("enChapter1: 9 passages, 1 branch, 1 paid option"), std::string::npos)
        << r.output;
    EXPECT_TRUE(std::filesystem::exists(out.path() / "Chapters/local_en/enChapter1.json"));

    CommandRun missing = run("import --lang en --data '" + kFixtures + "' --out '" + out.str() +
                      "' --chapter 7");
    EXPECT_EQ(missing.code, 0) << "a missing document is skipped";
    EXPECT_NE(missing.output.find("CHAPTER7.txt: no document, skipped"), std::string::npos);
}

TEST(Commands, BrokenDocumentFailsNamingFilePassageAndProblem) {
    sb::testing::ScratchFolder out;
    CommandRun r = run("import --lang en --data '" + kFixtures + "' --out '" + out.str() + "' --chapter 2");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("en/CHAPTER2.txt: error: passage 'Crowd': has 4 links"), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Chapters/local_en/enChapter2.json"));

    CommandRun check = run("check '" + kFixtures + "/en/CHAPTER2.txt'");
    EXPECT_EQ(check.code, 1);
    for (const char* expected : {"passage 'A': a passage without links must be the chapter end",
                                 "passage 'B': the price {lots}", "no start passage"})
        EXPECT_NE(check.output.find(expected), std::string::npos) << expected << "\n" << check.output;
}

TEST(Commands, BadArgumentsAreRefusedWithTheReason) {
    struct Case {
        const char* args;
        const char* fragment;
    } cases[] = {
        {"import --data x --out y", "--lang is required"},
        {"import --lang xx --data x --out y", "'xx' is not a story language"},
        {"import --lang ../en --data x --out y", "not a story language"},
        {"import --lang en --data x --out y --chapter 15", "from 1 to 14"},
        {"check --bogus", "unknown option --bogus"},
        {"frobnicate", "unknown command frobnicate"},
    };
    for (const Case& c : cases) {
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
