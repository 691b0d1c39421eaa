// The stagebook command's authors' tools, run as an author runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;

CommandRun run(const std::string& args) { return sb::testing::RunStagebook(args); }

const std::string kContent = STAGEBOOK_CONTENT_DIR;
const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";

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

namespace {

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shop's promotion slot starts on a random app: made twice, a shot must still be the
// same picture, or the pictures in the docs change on every run.
TEST(Commands, ScriptShotsOfTheShopAreTheSameTwice) {
    sb::testing::ScratchFolder out;
    const std::string script =
        std::string(STAGEBOOK_TEST_DIR) + "/../docs/screenshots/scripts/shop-cross-promotion.txt";
    std::string pictures[2];
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path png = out.path() / ("shop" + std::to_string(i) + ".png");
        CommandRun r = run("shot --content '" + kContent + "' --script '" + script + "' --out '" +
                           png.string() + "'");
        ASSERT_EQ(r.code, 0) << r.output;
        pictures[i] = fileBytes(png);
    }
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_TRUE(pictures[0] == pictures[1]);

    CommandRun bad = run("shot --script '" + script + "' --out x.png --seed -3");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("--seed needs a whole number"), std::string::npos) << bad.output;
}

}  // namespace
