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

// What a person gets wrong on the command line: each case a message saying what, and an
// exit code that is not 0. Run headless, so no case can open a window.
TEST(Commands, EveryFailureSaysWhyAndExitsNonZero) {
    sb::testing::ScratchFolder dir;
    const std::string d = dir.str();
    const std::string good = dir.Write("good.txt", "wait 0.1\n").string();
    for (const char* name : {"nan", "inf", "-1", "soon"})
        dir.Write(std::string("wait-") + name + ".txt", std::string("wait ") + name + "\n");
    dir.Write("clock-nan.txt", "advance-clock nan\n");
    dir.Write("unknown.txt", "dance\n");
    dir.Write("not-a-folder", "x");
    std::filesystem::create_directories(dir.path() / "empty");
    const std::string headless = "play --headless --script ";
    struct Case {
        std::string args;
        int code;
        const char* fragment;
    } cases[] = {
        // Missing files and folders.
        {headless + d + "/missing.txt", 2, "cannot read the script"},
        {"shot --script " + d + "/missing.txt --out " + d + "/x.png", 2, "cannot read the script"},
        {headless + "'" + good + "' --content " + d + "/missing", 2, "content folder"},
        {headless + "'" + good + "' --stories " + d + "/missing", 2, "stories folder"},
        {"import --lang en --data " + d + "/missing --out " + d + "/out", 2, "data folder"},
        {"check --data " + d + "/missing", 2, "data folder"},
        {"check " + d + "/en/CHAPTER1.txt", 1, "no such file"},
        {"import --lang en --data " + d + "/empty --out " + d + "/out", 1, "no story documents"},
        {"check --lang en --data " + d + "/empty", 1, "no story documents"},
        // Folders where files belong, and files where folders belong.
        {headless + d, 2, "cannot read the script"},
        {"shot --script " + d + " --out " + d + "/x.png", 2, "cannot read the script"},
        {headless + "'" + good + "' --stories " + d + "/not-a-folder", 2, "stories folder"},
        {"check " + d, 2, "CHAPTER<N>.txt"},
        // Outputs that cannot be written.
        {"shot --demo --out /nonexistent/x.png", 1, "could not be written"},
        {"shot --demo --out " + d, 1, "could not be written"},
        {"shot --demo --out " + d + "/not-a-folder/x.png", 1, "could not be written"},
        {"import --lang en --data '" + kFixtures + "' --out " + d + "/not-a-folder --chapter 1", 1,
         "could not write"},
        // Bad numbers and commands in scripts, and bad options.
        {headless + d + "/wait-nan.txt", 1, "wait needs a number"},
        {headless + d + "/wait-inf.txt", 1, "wait needs a number"},
        {headless + d + "/wait--1.txt", 1, "wait needs a number"},
        {headless + d + "/wait-soon.txt", 1, "wait needs a number"},
        {headless + d + "/clock-nan.txt", 1, "advance-clock needs a number"},
        {headless + d + "/unknown.txt", 1, "unknown command 'dance'"},
        {"play --headless", 2, "needs --script"},
        {"shot --demo --out " + d + "/x.png --size 10x10", 2, "WIDTHxHEIGHT"},
        {"shot --demo --out " + d + "/x.png --quiet --verbose", 2, "do not go together"},
        {"play --headless --script", 2, "needs a value"},
    };
    for (const Case& c : cases) {
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Warnings reach standard error without being asked for; --quiet silences them and
// --verbose adds the diagnostics. A session with a save folder keeps its log there, the
// previous run's beside it.
TEST(Commands, WarningsAreShownUnlessQuietAndTheGameKeepsItsLastRunsLogs) {
    sb::testing::ScratchFolder save;
    const std::string script = save.Write("s.txt", "wait 0.1\n").string();
    // A store the game cannot use: a folder where the file belongs.
    std::filesystem::create_directories(save.path() / "progress.db");
    const std::string play = "play --headless --script " + script + " --save " + save.str();
    CommandRun plain = run(play);
    EXPECT_EQ(plain.code, 0) << plain.output;
    EXPECT_NE(plain.output.find("progress will not be saved"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("StartedRefres"), std::string::npos) << "no diagnostics";
    CommandRun quiet = run(play + " --quiet");
    EXPECT_EQ(quiet.output.find("progress will not be saved"), std::string::npos) << quiet.output;
    CommandRun verbose = run(play + " --verbose");
    EXPECT_NE(verbose.output.find("progress will not be saved"), std::string::npos);
    EXPECT_NE(verbose.output.find("folder"), std::string::npos) << "diagnostics too";

    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string log = read(save.path() / "stagebook.log");
    const std::string previous = read(save.path() / "stagebook.log.1");
    EXPECT_NE(log.find("warning: Progress store"), std::string::npos) << log;
    EXPECT_NE(log.find("folder found"), std::string::npos) << "every line goes to the file";
    EXPECT_NE(previous.find("warning: Progress store"), std::string::npos) << previous;
    EXPECT_FALSE(std::filesystem::exists(save.path() / "stagebook.log.2"));
}

}  // namespace
