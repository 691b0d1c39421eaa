// The stagebook command's authors' tools, run as an author runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/core/static_state.h"
#include "platform/storage/files.h"
#include "platform/storage/folder_resources.h"
#include "story/story_import.h"
#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;

// The arguments go through a shell, which is what lets a test redirect input with "<". Paths are
// mostly put in single quotes, so one containing a space stays a single argument.
CommandRun run(const std::string& args) {
    return sb::testing::RunStagebook(args);
}

const std::string kContent = STAGEBOOK_CONTENT_DIR;
const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";

// A picture's size from its PNG header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width sits at byte 16 and the height at byte 20, and 24 bytes are enough. A
    // missing or shorter file gives 0 by 0, which matches no size a test asks for. The signature
    // itself is not checked.
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    unsigned char h[24] = {};
    if (!f) return {0, 0};
    const std::size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (got < sizeof h) return {0, 0};
    // PNG numbers are big-endian. A width of 1200 is stored as 00 00 04 B0: 4 shifted by 8 is
    // 1024, plus 176 makes 1200.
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
        std::fputs("close-ad\nwait 0.5\n", f);
        std::fclose(f);
    }
    const std::filesystem::path stories = dir.path() / "stories" / "en";
    std::filesystem::create_directories(stories);
    // Only the first English chapter is copied, so the folder given to --stories is a small one of
    // the test's own making.
    std::filesystem::copy_file(kContent + "/stories/en/CHAPTER1.txt", stories / "CHAPTER1.txt");
    const std::string out = (dir.path() / "home.png").string();
    const std::string save = (dir.path() / "save").string();
    CommandRun r = run("shot --script '" + script.string() + "' --out '" + out +
                       "' --size 1200x1600 --save '" + save + "' --stories '" +
                       (dir.path() / "stories").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    // The size is read back from the written file, so it covers the picture itself and not just
    // the acceptance of the option.
    EXPECT_EQ(pngSize(out), std::make_pair(1200, 1600));
    // The save folder did not exist before the run, so the store in it can only come from --save
    // having been followed.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(save) / "progress.db"));

    // Stories that do not import stop the shot, naming the document.
    const std::filesystem::path broken = dir.path() / "broken" / "en";
    std::filesystem::create_directories(broken);
    {
        std::FILE* f = std::fopen((broken / "CHAPTER1.txt").string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The JSON breaks off inside its list, so the document can be opened but not parsed.
        std::fputs("{\"passages\": [", f);
        std::fclose(f);
    }
    r = run("shot --script '" + script.string() + "' --out '" + out + "' --stories '" +
            (dir.path() / "broken").string() + "'");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("CHAPTER1.txt"), std::string::npos) << r.output;
    // Exit code 2 stands for a command line that is refused, here --demo together with --save,
    // while 1 above stands for work that was started and failed. The tables further down keep to
    // the same split.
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
        std::fputs("wait 5\npress Continue\nclose-ad\nwait 1\nclose-ad\nquit\n", f);
        std::fclose(f);
    }
    CommandRun r =
        run("play --save '" + (dir.path() / "save").string() + "' < '" + input.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    // Each search starts where the one before it matched, so the three screens have to appear in
    // this order: loading finished, then the ad with its countdown, then home. A position of npos
    // makes the following search fail too.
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
    // The leading space matters: without it "10 errors" would match as well.
    EXPECT_NE(r.output.find(" 0 errors"), std::string::npos) << r.output;
}

TEST(Commands, ImportWritesOneTemplatePerChapterAndSaysWhatItMade) {
    sb::testing::ScratchFolder out;
    CommandRun r =
        run("import --lang en --data '" + kFixtures + "' --out '" + out.str() + "' --chapter 1");
    EXPECT_EQ(r.code, 0) << r.output;
    // The counts belong to the fixture chapter, so an edit to that document has to be matched
    // here.
    EXPECT_NE(r.output.find("enChapter1: 9 passages, 1 branch, 1 paid option"), std::string::npos)
        << r.output;
    EXPECT_TRUE(std::filesystem::exists(out.path() / "Chapters/local_en/enChapter1.json"));

    // A chapter without a document is skipped with a notice, but when that leaves nothing at all
    // to import the command still fails.
    CommandRun missing =
        run("import --lang en --data '" + kFixtures + "' --out '" + out.str() + "' --chapter 7");
    EXPECT_EQ(missing.code, 1) << "nothing was read";
    EXPECT_NE(missing.output.find("CHAPTER7.txt: no document, skipped"), std::string::npos);
    EXPECT_NE(missing.output.find("holds no story document to import"), std::string::npos)
        << missing.output;
}

TEST(Commands, BrokenDocumentFailsNamingFilePassageAndProblem) {
    sb::testing::ScratchFolder out;
    CommandRun r =
        run("import --lang en --data '" + kFixtures + "' --out '" + out.str() + "' --chapter 2");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("en/CHAPTER2.txt: error: passage 'Crowd': has 4 links"),
              std::string::npos)
        << r.output;
    // A chapter with errors leaves no template behind, so a later step cannot pick up a half-made
    // one.
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Chapters/local_en/enChapter2.json"));

    CommandRun check = run("check '" + kFixtures + "/en/CHAPTER2.txt'");
    EXPECT_EQ(check.code, 1);
    // All three problems must come out of one run, which shows that checking goes on after the
    // first error instead of stopping there.
    for (const char* expected : {"passage 'A': a passage without links must be the chapter end",
                                 "passage 'B': the price {lots}", "no start passage"})
        EXPECT_NE(check.output.find(expected), std::string::npos) << expected << "\n"
                                                                  << check.output;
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
    // The folders x and y in these cases are mere names: each line is turned down for its
    // arguments, with code 2, before the lack of data could be the reason. Chapter 15 is the first
    // number past the allowed range, and "../en" shows that a language has to match a known name.
    for (const Case& c : cases) {
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
    }
}

// A chapter that reads cleanly, for the commands that need one.
const char* kGoodChapter =
    ":: Start\nEmma: (smile) Hello.\n\n[[Yes please|CHAPTEREND]]\n[[No thanks {2}|CHAPTEREND]]\n\n"
    ":: CHAPTEREND\nNarrator: The end.\n";

TEST(Commands, NothingToReadIsAFailureWithTheReason) {
    sb::testing::ScratchFolder empty, good, out;
    // Both the folder above the language and the language folder itself are checked later, and
    // each has to find this one document.
    good.Write("en/CHAPTER1.txt", kGoodChapter);
    const std::string e = "'" + empty.str() + "'", o = "'" + out.str() + "'";
    struct Case {
        std::string args;
        int code;
        const char* fragment;
    } cases[] = {
        {"check /no/such/CHAPTER1.txt", 1, "no such file or folder"},
        {"check /no/such/folder", 1, "no such file or folder"},
        {"check --data /no/such/folder", 1, "no such folder"},
        {"check " + e, 1, "holds no story document"},
        {"check --data " + e, 1, "no story document was found"},
        {"import --lang en --data /no/such/folder --out " + o, 1, "no such folder"},
        {"import --lang all --data " + e + " --out " + o, 1, "holds no story document to import"},
        {"convert /no/such/story.twee " + o + "/x.json", 1, "no such file"},
        {"convert " + e, 2, "give the story file to read and the JSON file to write"},
        {"check '" + good.str() + "'", 0, "checked 1 document: 0 errors"},
        {"check '" + good.str() + "/en'", 0, "checked 1 document: 0 errors"},
    };
    // The code separates the kinds of failure: paths with nothing to read give 1, and convert with
    // only one of its two paths gives 2. The last two cases succeed, so the command is also seen
    // to accept good input in the same forms.
    for (const Case& c : cases) {
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
    }
}

// What a person gets wrong on the command line: each case a message saying what, and an
// exit code that is not 0. Run headless, so no case can open a window.
TEST(Commands, EveryFailureSaysWhyAndExitsNonZero) {
    sb::testing::ScratchFolder dir;
    const std::string d = dir.str();
    // The script ends after a tenth of a second, so if a bad option beside it were accepted by
    // mistake, the run would still finish and fail on its exit code.
    const std::string good = dir.Write("good.txt", "wait 0.1\n").string();
    // Writes one script per bad number, named after it, so "-1" ends up in "wait--1.txt" with two
    // dashes. The values nan and inf are included because common number parsers accept them, and a
    // wait for either would have no usable length.
    for (const char* name : {"nan", "inf", "-1", "soon"})
        dir.Write(std::string("wait-") + name + ".txt", std::string("wait ") + name + "\n");
    dir.Write("clock-nan.txt", "advance-clock nan\n");
    dir.Write("unknown.txt", "dance\n");
    // An ordinary file, used below where a folder is expected, both as the stories folder and as
    // the parent of an output.
    dir.Write("not-a-folder", "x");
    std::filesystem::create_directories(dir.path() / "empty");
    // A script that cannot be read is refused with 2 before play begins, while a bad command
    // inside a readable script ends the run with 1.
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
        {"import --lang en --data " + d + "/missing --out " + d + "/out", 1, "no such folder"},
        {"check --data " + d + "/missing", 1, "no such folder"},
        {"check " + d + "/en/CHAPTER1.txt", 1, "no such file"},
        {"import --lang en --data " + d + "/empty --out " + d + "/out", 1,
         "holds no story document"},
        {"check --lang en --data " + d + "/empty", 1, "no story document was found"},
        // Folders where files belong, and files where folders belong.
        {headless + d, 2, "cannot read the script"},
        {"shot --script " + d + " --out " + d + "/x.png", 2, "cannot read the script"},
        {headless + "'" + good + "' --stories " + d + "/not-a-folder", 2, "stories folder"},
        {"check " + d, 1, "holds no story document"},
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
    // The code and the message are checked together, because a non-zero exit alone could come from
    // a different failure than the one the case sets up.
    for (const Case& c : cases) {
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Convert never writes over the author's source, under any of its names, and takes a
// folder for what it is; each refusal exits 1 and leaves the source as it was.
TEST(Commands, ConvertRefusesToWriteOverTheStoryItReads) {
    sb::testing::ScratchFolder dir;
    // The bytes are kept in memory so that each case can compare the story on disk with what it
    // was before any convert ran.
    const std::string source = *sb::Files::ReadFile(kFixtures + "/twine/extwee-startmeta.twee");
    const std::string story = dir.Write("story.twee", source).string();
    // A hard link is a second name for the same file, so comparing path text, even after tidying
    // it, would not notice that the output is the source.
    std::filesystem::create_hard_link(story, dir.path() / "linked.twee");
    // This folder serves twice: as a path component for the "folder/../story.twee" spelling, and
    // as an input that is not a file.
    std::filesystem::create_directories(dir.path() / "folder");
    const struct {
        std::string in, out;
        const char* said;
    } cases[] = {
        {story, story, "is the story it reads"},
        {story, dir.str() + "/folder/../story.twee", "is the story it reads"},
        {story, dir.str() + "/linked.twee", "is the story it reads"},
        {dir.str() + "/folder", dir.str() + "/out.json", "a folder, not a story file"},
        {dir.str(), dir.str() + "/out.json", "a folder, not a story file"},
    };
    for (const auto& c : cases) {
        CommandRun r = run("convert '" + c.in + "' '" + c.out + "'");
        EXPECT_EQ(r.code, 1) << c.in << " -> " << c.out << "\n" << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << c.in << " -> " << c.out << "\n"
                                                            << r.output;
        // Checked in every case, since an output opened for writing before the refusal would
        // already have emptied the source.
        EXPECT_EQ(*sb::Files::ReadFile(story), source) << c.in << " -> " << c.out;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.json"));
    }
}

// What convert writes is what import reads: the same template, the same errors, from the
// converted file as from the original, for every form.
TEST(Commands, ConvertWritesWhatImportReads) {
    const std::string twine = kFixtures + "/twine/";
    // The second chapter is the fixture with errors in it. Convert must still exit 0 on it, and
    // the errors then have to show up alike when either copy is imported.
    const std::string files[] = {
        kFixtures + "/en/CHAPTER1.txt",  kFixtures + "/en/CHAPTER2.txt",
        twine + "twison-output.json",    twine + "extwee-example.json",
        twine + "extwee-startmeta.twee", twine + "extwee-twineExample.html"};
    sb::FolderResources content(kContent);
    for (const std::string& file : files) {
        sb::testing::ScratchFolder original, converted;
        // Whatever its form, the file is stored as en/CHAPTER1.txt, because import looks documents
        // up by language and chapter number. The form therefore has to be recognised from the
        // content and not from the extension.
        original.Write("en/CHAPTER1.txt", *sb::Files::ReadFile(file));
        const std::string out = (converted.path() / "en" / "CHAPTER1.txt").string();
        std::filesystem::create_directories(converted.path() / "en");
        CommandRun r = run("convert '" + file + "' '" + out + "'");
        ASSERT_EQ(r.code, 0) << file << "\n" << r.output;
        // Reset before each of the two imports, so that the second cannot differ from the first,
        // or agree with it, because of state left over.
        sb::StaticState::ResetAll();
        sb::ImportedChapter a = sb::ImportStoryChapter(content, "en", original.str(), 1);
        sb::StaticState::ResetAll();
        sb::ImportedChapter b = sb::ImportStoryChapter(content, "en", converted.str(), 1);
        EXPECT_EQ(a.result.ToJson(), b.result.ToJson()) << file;
        // Keeps the errors only, each as passage and message. Warnings are left out of the
        // comparison, so the two copies may differ in those.
        auto errors = [](const sb::ImportedChapter& c) {
            std::vector<std::string> out;
            for (const sb::StoryProblem& p : c.problems)
                if (p.error) out.push_back(p.passage + ": " + p.message);
            return out;
        };
        EXPECT_EQ(errors(a), errors(b)) << file;
    }
}

TEST(Commands, AnArchiveIsReadOnlyWithTheStoryNamed) {
    sb::testing::ScratchFolder data;
    // Builds a complete Twine story of two passages, where only the story's name and one spoken
    // word vary. That word, "Up." or "Down.", is how the checks below tell which story was taken.
    auto story = [](const char* name, const char* word) {
        return std::string("<tw-storydata name=\"") + name +
               "\" startnode=\"1\"><tw-passagedata pid=\"1\" name=\"Start\" tags=\"\">Narrator: " +
               word +
               "\n\n[[CHAPTEREND]]</tw-passagedata><tw-passagedata pid=\"2\" name=\"CHAPTEREND\" "
               "tags=\"\">Narrator: End.</tw-passagedata></tw-storydata>\n";
    };
    // Two stories one after the other in a single file make the archive, and it has to be refused
    // until one is named.
    data.Write("en/CHAPTER1.txt", story("Morning", "Up.") + story("Evening", "Down."));
    CommandRun refused = run("check '" + data.str() + "'");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find(
                  "an archive of 2 stories ('Morning', 'Evening'): pick one with --story NAME"),
              std::string::npos)
        << refused.output;
    CommandRun picked = run("check '" + data.str() + "' --story Evening");
    EXPECT_EQ(picked.code, 0) << picked.output;
    sb::testing::ScratchFolder out;
    CommandRun converted = run("convert '" + data.str() + "/en/CHAPTER1.txt' '" + out.str() +
                               "/e.json' --story Evening");
    EXPECT_EQ(converted.code, 0) << converted.output;
    // If the output file is missing, value_or turns that into empty text and the search fails as
    // an ordinary expectation, with no empty optional being read.
    EXPECT_NE(sb::Files::ReadFile(out.str() + "/e.json").value_or("").find("Down."),
              std::string::npos);
    // play and shot take the same choice, and ask for it as check does.
    out.Write("tap.txt", "wait 6\npress Play\npress Play\nwait 3\n");
    // From here on the story file is passed directly as an argument, without a stories folder
    // around it.
    const std::string file = data.str() + "/en/CHAPTER1.txt";
    CommandRun played =
        run("play --headless --script '" + out.str() + "/tap.txt' '" + file + "' --story Evening");
    EXPECT_EQ(played.code, 0) << played.output;
    // "Down." occurs only in Evening, so seeing it on screen proves which story was played.
    EXPECT_NE(played.output.find("text: Down."), std::string::npos) << played.output;
    CommandRun unpicked =
        run("play --headless --script '" + out.str() + "/tap.txt' '" + file + "'");
    EXPECT_NE(unpicked.code, 0);
    EXPECT_NE(unpicked.output.find("pick one with --story NAME"), std::string::npos)
        << unpicked.output;
    CommandRun shot = run("shot --script '" + out.str() + "/tap.txt' '" + file +
                          "' --story Morning --out '" + out.str() + "/m.png'");
    EXPECT_EQ(shot.code, 0) << shot.output;
    EXPECT_TRUE(std::filesystem::exists(out.str() + "/m.png"));
    // A story name with no file to pick from is a mistake in the arguments, hence code 2.
    CommandRun alone = run("play --headless --script '" + out.str() + "/tap.txt' --story Evening");
    EXPECT_EQ(alone.code, 2) << alone.output;
}

TEST(Commands, CheckComparesEveryTranslationWithEnglishAndSumsWhatIsIgnored) {
    sb::testing::ScratchFolder data;
    data.Write("en/CHAPTER1.txt", kGoodChapter);
    std::string italian = kGoodChapter;
    // Changes the paid link's price from 2 to 5 and nothing else, so the Italian chapter differs
    // from the English one in exactly one thing that is compared. The 3 is the length of "{2}".
    italian.replace(italian.find("{2}"), 3, "{5}");
    data.Write("it/CHAPTER1.txt", italian);
    // Only spoken words change here, which must not count as a difference. The new text adds one
    // variable, $name, and two tags, <b> and </b>, which are the totals looked for below. The 6 is
    // the length of "Hello.".
    data.Write("fr/CHAPTER1.txt", std::string(kGoodChapter)
                                      .replace(std::string(kGoodChapter).find("Hello."), 6,
                                               "Salut $name <b>toi</b>."));
    CommandRun r = run("check '" + data.str() + "'");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(
        r.output.find(
            "it/CHAPTER1.txt: error: passage 'Start': it chapter 1 differs from English: prices "),
        std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("fr chapter 1 differs"), std::string::npos) << "only the words differ\n"
                                                                        << r.output;
    EXPECT_NE(r.output.find("ignored or shown raw: 1 variable, 2 HTML tags"), std::string::npos)
        << r.output;
    // Limited to English, the same folder passes: the Italian price is what made the full check
    // fail.
    CommandRun english = run("check '" + data.str() + "' --lang en");
    EXPECT_EQ(english.code, 0) << english.output;
}

}  // namespace

namespace {

// Opened as binary so that no byte is altered on reading. A file that cannot be opened gives an
// empty string, so callers comparing two files must rule that out first.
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
    // Two unreadable files would both be empty and compare equal, so the first picture has to hold
    // something before the comparison means anything.
    ASSERT_FALSE(pictures[0].empty());
    // The comparison is made inside EXPECT_TRUE, so a mismatch does not print the bytes of both
    // pictures.
    EXPECT_TRUE(pictures[0] == pictures[1]);

    // A negative seed is refused as a bad argument, with code 2, so no picture is drawn.
    CommandRun bad = run("shot --script '" + script + "' --out x.png --seed -3");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("--seed needs a whole number"), std::string::npos) << bad.output;
}

// Warnings reach standard error without being asked for; --quiet silences them and
// --verbose adds the diagnostics. A session with a save folder keeps its log there, the
// previous run's beside it.
TEST(Commands, WarningsAreShownUnlessQuietAndTheGameKeepsItsLastRunsLogs) {
    sb::testing::ScratchFolder save;
    const std::string script = save.Write("s.txt", "wait 0.1\n").string();
    // A store the game cannot use: a folder where the file belongs.
    std::filesystem::create_directories(save.path() / "progress.db");
    // The same line is run three times on the same save folder: plain, quiet, then verbose. The
    // log checks at the end depend on that order.
    const std::string play = "play --headless --script " + script + " --save " + save.str();
    CommandRun plain = run(play);
    // A store that cannot be used costs the player the saving, not the game: the run warns and
    // still exits 0.
    EXPECT_EQ(plain.code, 0) << plain.output;
    EXPECT_NE(plain.output.find("progress will not be saved"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("StartedRefres"), std::string::npos) << "no diagnostics";
    CommandRun quiet = run(play + " --quiet");
    EXPECT_EQ(quiet.output.find("progress will not be saved"), std::string::npos) << quiet.output;
    CommandRun verbose = run(play + " --verbose");
    EXPECT_NE(verbose.output.find("progress will not be saved"), std::string::npos);
    EXPECT_NE(verbose.output.find("folder"), std::string::npos) << "diagnostics too";

    auto read = [](const std::filesystem::path& p) {
        // A missing file reads as empty text, so an absent log fails the searches below and does
        // not stop the test.
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // After three runs the current log is the verbose run's and the one beside it the quiet run's.
    // The warning is expected in both, so --quiet silences the terminal and not the file. The
    // plain run's log is gone by then, which is why there must be no third file.
    const std::string log = read(save.path() / "stagebook.log");
    const std::string previous = read(save.path() / "stagebook.log.1");
    EXPECT_NE(log.find("warning: Progress store"), std::string::npos) << log;
    EXPECT_NE(log.find("folder found"), std::string::npos) << "every line goes to the file";
    EXPECT_NE(previous.find("warning: Progress store"), std::string::npos) << previous;
    EXPECT_FALSE(std::filesystem::exists(save.path() / "stagebook.log.2"));
}

}  // namespace

// A variable read that nothing in the story sets is named where it is read; across the
// chapters of one language, a variable set in chapter 1 and read in chapter 2 is not.
TEST(Commands, CheckNamesAVariableThatNothingSets) {
    // The lone story sets $a and reads both $a and $b, so only $b may be reported. The report is a
    // warning: the check still exits 0.
    sb::testing::ScratchFolder story, chapters;
    story.Write("alone.twee",
                ":: StoryData\n{\"format\": \"Harlowe\", \"start\": \"Start\"}\n\n"
                ":: Start\n(set: $a to 1)You have $a and $b.\n[[End]]\n\n:: End\nDone.\n");
    CommandRun alone = run("check '" + story.str() + "/alone.twee'");
    EXPECT_EQ(alone.code, 0) << alone.output;
    EXPECT_NE(alone.output.find("passage 'Start': reads $b, which nothing in the story sets: it "
                                "reads as 0"),
              std::string::npos)
        << alone.output;
    // Guards against the opposite mistake, where a variable set earlier in the same passage is
    // reported along with the unset one.
    EXPECT_EQ(alone.output.find("reads $a"), std::string::npos) << alone.output;

    // Chapter 1 sets $gift and does not read it; chapter 2 reads it inside a condition and does
    // not set it. Taken alone, chapter 2 would have a read that nothing sets.
    chapters.Write("en/CHAPTER1.txt",
                   ":: Start\nNarrator: Hi.(set: $gift to \"rose\")\n\n[[CHAPTEREND]]\n\n"
                   ":: CHAPTEREND\nNarrator: The end.\n");
    chapters.Write("en/CHAPTER2.txt",
                   ":: Start\nNarrator: (if: $gift is \"rose\")[A rose.]\n\n[[CHAPTEREND]]\n\n"
                   ":: CHAPTEREND\nNarrator: The end.\n");
    // The whole folder is checked in one run, so what chapter 1 sets is known when the reads of
    // chapter 2 are judged.
    CommandRun both = run("check '" + chapters.str() + "'");
    EXPECT_EQ(both.code, 0) << both.output;
    EXPECT_EQ(both.output.find("nothing in the story sets"), std::string::npos) << both.output;
}
