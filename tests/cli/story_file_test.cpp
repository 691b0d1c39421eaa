// One story file, of any accepted form, played and checked with one command as an author
// runs it: stories written for Twine, without CHAPTEREND or a scene change to open on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;
using sb::testing::ScratchFolder;

const std::string kTwine = std::string(STAGEBOOK_TEST_DIR) + "/cli/fixtures/twine/";
// Scripts begin on the main menu, under the start-up interstitial.
const std::string kOpenChapter = "wait 6\npress Play\npress Play\n";

// The run's temporary folders and the player's data home both in `tmp`, so that a test
// sees what a run leaves behind.
std::string env(const ScratchFolder& tmp) {
    return "TMPDIR='" + tmp.str() + "' XDG_DATA_HOME='" + tmp.str() +
           "/xdg' DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
}

// Runs stagebook with `args` (after the environment of env(tmp)), as a shell would.
CommandRun runIn(const ScratchFolder& tmp, const std::string& args) {
    CommandRun r{-1, ""};
    std::string cmd = env(tmp) + "'" STAGEBOOK_BINARY "' " + args + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) r.output += buf;
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

CommandRun playHeadless(const ScratchFolder& tmp, const std::string& file,
                        const std::string& moves) {
    std::filesystem::path script = tmp.Write("script.txt", kOpenChapter + moves + "\n");
    CommandRun r = runIn(tmp, "play --headless --script '" + script.string() + "' '" + file + "'");
    std::filesystem::remove(script);
    return r;
}

// What the run left in its temporary folder, besides the player's (empty) data home.
std::vector<std::string> leftovers(const ScratchFolder& tmp) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path()))
        if (e.is_regular_file()) out.push_back(e.path().lexically_relative(tmp.path()).string());
    return out;
}

// Auto-forward moves on by itself, but never past a Twine story's ending, which is a passage
// without links rather than one named CHAPTEREND: the player ends the chapter.
TEST(StoryFile, AutoForwardStopsAtAnEndingWithoutAName) {
    ScratchFolder tmp;
    CommandRun r = playHeadless(tmp, kTwine + "endings.twee", "set auto on\ngo Home\nwait 30");
    EXPECT_EQ(r.code, 0) << r.output;
    const std::size_t last = r.output.rfind("screen: ");
    ASSERT_NE(last, std::string::npos) << r.output;
    EXPECT_EQ(r.output.compare(last, 13, "screen: story"), 0) << "the ending waits for the player\n"
                                                              << r.output.substr(last);
    EXPECT_EQ(r.output.find("chapter done"), std::string::npos) << r.output;
}

TEST(StoryFile, TwineStoriesPlayHeadlessToTheirEnd) {
    struct Case {
        const char* what;
        const char* file;
        const char* moves;
        std::vector<std::string> expected;
    } cases[] = {
        {"several endings and no CHAPTEREND, opening without a scene change (Twee), under "
         "the story's own title",
         "endings.twee",
         "advance 100",
         {"chapter: Chapter 1: Three Ways Home; Play",
          "advance: the chapter ended at 'Home' after 4 steps", "screen: chapter done", "gems: 6"}},
        {"the same story published as Twine HTML",
         "endings.html",
         "advance 100",
         {"chapter: Chapter 1: Three Ways Home; Play",
          "advance: the chapter ended at 'Home' after 4 steps", "screen: chapter done", "gems: 6"}},
        {"the same story as a JSON passage document, the form Twison exports",
         "endings.json",
         "advance 100",
         {"advance: the chapter ended at 'Home' after 4 steps", "screen: chapter done"}},
        {"the same story in Twine 2's own JSON export",
         "endings.twine2.json",
         "advance 100",
         {"advance: the chapter ended at 'Home' after 4 steps", "screen: chapter done", "gems: 6"}},
        {"another option, another ending",
         "endings.twee",
         "advance 1\noption 2\nadvance 100",
         {"advance: stopped at 'Walk' after 1 step",
          "advance: the chapter ended at 'Lost' after 2 steps"}},
        {"the third ending, from the HTML",
         "endings.html",
         "advance 1\noption 3\nadvance 100",
         {"advance: the chapter ended at 'Rescue' after 1 step"}},
        {"a scene change waited out, a change room confirmed",
         "change_room.twee",
         "advance 100\nadvance 100",
         {"advance: confirmed the change room at 'Dress' after 1 step",
          "advance: the chapter ended at 'Ready' after 1 step"}},
        {"a Twine tool's own fixture",
         "public/extwee-example6.twee",
         "advance 100",
         {"advance: the chapter ended at 'Start' after 1 step"}},
        {"a Twine tool's Twee with escaped names and a text line that begins with '::'",
         "public/extwee-cursed.twee",
         "advance 100",
         {"text: :: ...", "advance: the chapter ended at '[Hello] {world} \\\\' after 1 step"}},
        {"a Twine tool's published HTML, whose start passage is its declared one",
         "public/extwee-Example1.html",
         "advance 100",
         {"advance: the chapter ended at 'A third' after 3 steps", "screen: chapter done"}},
    };
    for (const Case& c : cases) {
        ScratchFolder tmp;
        CommandRun r = playHeadless(tmp, kTwine + c.file, c.moves);
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.output;
        std::size_t from = 0;
        for (const std::string& line : c.expected) {
            std::size_t at = r.output.find(line, from);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << r.output;
            if (at != std::string::npos) from = at;
        }
        EXPECT_EQ(leftovers(tmp), std::vector<std::string>{})
            << c.what << ": the temporary folders go with the run";
    }
}

TEST(StoryFile, AShotOfAStoryFileShowsItsFirstPassage) {
    ScratchFolder tmp, out;
    std::filesystem::path script = out.Write("shot.txt", kOpenChapter + "wait 3\n");
    const std::filesystem::path png = out.path() / "start.png";
    CommandRun r = runIn(tmp, "shot --script '" + script.string() + "' --out '" + png.string() +
                                  "' '" + kTwine + "endings.html'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_GT(std::filesystem::exists(png) ? std::filesystem::file_size(png) : 0u, 1000u)
        << r.output;
    EXPECT_EQ(leftovers(tmp), std::vector<std::string>{});
}

TEST(StoryFile, AStoryThatCannotPlayIsRefusedNamingTheAuthorsFile) {
    ScratchFolder tmp;
    const std::string deadEnd = kTwine + "dead_end.twee";
    CommandRun r = playHeadless(tmp, deadEnd, "advance 100");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("stagebook play: " + deadEnd +
                            ": passage 'Cellar': a passage without links must be the chapter end"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(leftovers(tmp), std::vector<std::string>{});

    const std::string notAStory = tmp.Write("notes.txt", "Buy milk.\n").string();
    struct Case {
        std::string args;
        int code;
        const char* fragment;
    } cases[] = {
        {"play '" + deadEnd + "' '" + deadEnd + "'", 2, "one story file at a time"},
        {"play --stories '" + tmp.str() + "' '" + deadEnd + "'", 2, "not both"},
        {"play '" + tmp.str() + "/missing.twee'", 2, "missing.twee: no such story file"},
        {"play --headless --script '" + notAStory + "' '" + notAStory + "'", 1,
         "notes.txt: not a story document"},
        {"shot --demo --out x.png '" + deadEnd + "'", 2, "unexpected argument"},
    };
    for (const Case& c : cases) {
        CommandRun bad = sb::testing::RunStagebook(c.args);
        EXPECT_EQ(bad.code, c.code) << c.args << "\n" << bad.output;
        EXPECT_NE(bad.output.find(c.fragment), std::string::npos) << c.args << "\n" << bad.output;
    }
}

TEST(StoryFile, TheTerminalPlayerKeepsAStoryFileOffThePlayersSaveUnlessToldOtherwise) {
    ScratchFolder tmp, save;
    auto terminal = [&](const std::string& extra) {
        // The terminal opens on the loading screen, as the game does.
        std::filesystem::path input = tmp.Write(
            "input.txt",
            "wait 6\npress Continue\nwait 12\npress Play\npress Play\nadvance 100\nquit\n");
        CommandRun r = runIn(
            tmp, "play " + extra + " '" + kTwine + "endings.twee' < '" + input.string() + "'");
        std::filesystem::remove(input);
        return r.output;
    };
    std::string out = terminal("");
    EXPECT_NE(out.find("advance: the chapter ended at 'Home'"), std::string::npos) << out;
    EXPECT_EQ(leftovers(tmp), std::vector<std::string>{}) << "no save in the player's data home";

    out = terminal("--save '" + save.str() + "'");
    EXPECT_NE(out.find("advance: the chapter ended at 'Home'"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(save.path() / "progress.db"));
}

TEST(StoryFile, CheckReadsAnyStoryFileAndNotesItsEndingsOnce) {
    struct Case {
        const char* file;
        int code;
        std::vector<std::string> expected;
    } cases[] = {
        {"endings.twee",
         0,
         {"endings.twee: note: 3 endings: Home, Lost, Rescue", "enChapter1: 7 passages",
          "checked 1 document: 0 errors, 0 warnings"}},
        {"endings.html", 0, {"endings.html: note: 3 endings: Home, Lost, Rescue"}},
        {"endings.json", 0, {"endings.json: note: 3 endings: Home, Lost, Rescue"}},
        {"dead_end.twee",
         1,
         {"dead_end.twee: error: passage 'Cellar': a passage without links must be the chapter "
          "end"}},
        // Real files from Twine tools, read for what this game makes of them.
        {"public/extwee-Example1.html", 0, {"extwee-Example1.html: note: 1 ending: A third"}},
        // Its four links make a list: a story file played on its own may offer more than
        // three options.
        {"public/extwee-startmeta.twee",
         0,
         {"the story declares 'Another' as its start, but the chapter begins at 'Start'"}},
        // No declared format, and markup of none the game plays: it plays as Harlowe.
        {"public/extwee-logs-example.html", 0, {"note: 2 endings: Header, dart trap"}},
        {"public/twison-fixture.html",
         0,
         {"note: 4 endings: somewhere, nowhere, third link, someNode",
          "enChapter1: 5 passages, 1 branch"}},
    };
    for (const Case& c : cases) {
        CommandRun r = sb::testing::RunStagebook("check '" + kTwine + c.file + "'");
        EXPECT_EQ(r.code, c.code) << c.file << "\n" << r.output;
        for (const std::string& line : c.expected)
            EXPECT_NE(r.output.find(line), std::string::npos) << c.file << ": " << line << "\n"
                                                              << r.output;
        std::size_t notes = 0;
        for (std::size_t at = r.output.find("note: "); at != std::string::npos;
             at = r.output.find("note: ", at + 1))
            ++notes;
        EXPECT_LE(notes, 1u) << c.file << "\n" << r.output;
    }
    CommandRun dead = sb::testing::RunStagebook("check '" + kTwine + "dead_end.twee'");
    EXPECT_EQ(dead.output.find("ending"), std::string::npos)
        << "a chapter with CHAPTEREND has no other endings\n"
        << dead.output;
}

// A Twee story in `format` whose passages are `passages` ("Name\ntext" each), started at
// the first.
std::string tweeStory(const std::string& format, const std::vector<std::string>& passages) {
    std::string out =
        ":: StoryTitle\nA story\n\n:: StoryData\n{\"ifid\": "
        "\"2A6B0F5E-8D41-4C6B-9E7A-1F3C5D7E9A0B\", \"format\": \"" +
        format + "\", \"start\": \"Start\"}\n";
    for (const std::string& p : passages) out += "\n:: " + p + "\n";
    return out;
}

// What a reader sees of a story file played on its own, as its story format shows it in a
// browser: each expected line is the one the format's own build showed there.
TEST(StoryFile, AStoryPlayedAloneShowsWhatItsFormatShows) {
    struct Case {
        const char* what;
        const char* format;
        std::vector<std::string> passages;
        const char* moves;
        std::vector<std::string> expected;  // in this order
    } cases[] = {
        {"a possessive after a macro does not swallow the rest of the passage",
         "Harlowe",
         {"Start\nFirst.\n[[Next]]",
          "Next\nBefore this came (print: (history:)'s last).\n(set: $bag to (a: \"lamp\", "
          "\"map\"))$bag's length things, the (print: $bag's 1st) first.\n[[Finish]]",
          "Finish\nThe end."},
         "",
         {"text: Before this came Start. 2 things, the lamp first."}},
        {"collapsing white space: braces make one line of their lines and drop their edges",
         "Harlowe",
         {"Start\n{\n(set: $coins to 3)\nYou carry\n    $coins\n  coins\n}.\n[[On]]", "On\nEnd."},
         "",
         {"text: You carry 3 coins."}},
        {"the marks of style and a rule show no signs",
         "Harlowe",
         {"Start\n''Bold'', //slanted//, *stressed*, **strong**, 2*3*4 and 5 * 6.\n---\nBelow.\n"
          "[[On]]",
          "On\nEnd."},
         "",
         {"text: Bold, slanted, stressed, strong, 234 and 5 * 6. Below."}},
        {"SugarCube: underlined and struck text, and two dashes make an em dash",
         "SugarCube",
         {"Start\n__Under__ and ==struck==, a -- b.\n[[On]]", "On\nEnd."},
         "",
         {"text: Under and struck, a \u2014 b."}},
        {"(link-reveal:) leaves its words as text before its hook",
         "Harlowe",
         {"Start\nThe hall is dark. (link-reveal: \"Light a match\")[ The walls are red.]\n"
          "[[Leave]]",
          "Leave\nEnd."},
         "option 1",
         {"option 1: Light a match", "option 2: Leave",
          "text: The hall is dark. Light a match The walls are red."}},
        {"(link-repeat:) stays, and every press adds its hook again",
         "Harlowe",
         {"Start\nA bell. (link-repeat: \"Ring\")[ ding]\n[[On]]", "On\nEnd."},
         "option 1\ntap\noption 1",
         {"option 1: Ring", "text: A bell. Ring ding", "text: A bell. Ring ding ding"}},
        {"a (link:) alone is offered with its words, and gives way to its hook",
         "Harlowe",
         {"Start\nA door.\n(link: \"Knock\")[It opens. [[Enter->Hall]]]", "Hall\nEnd."},
         "option 1",
         {"text: A door.", "option 1: Knock", "text: A door. It opens. Enter"}},
        {"a (link:) whose hook replaces the text of a named hook",
         "Harlowe",
         {"Start\n|door>[The door is shut.]\n(link: \"Open it\")[(replace: ?door)[The door is "
          "open.]]\n[[On]]",
          "On\nEnd."},
         "option 1",
         {"text: The door is shut.", "option 1: Open it", "text: The door is open."}},
        {"one <<link>> alone is offered with its words",
         "SugarCube",
         {"Start\nA gate.\n<<link \"Push it\">><<goto \"Yard\">><</link>>", "Yard\nThe yard."},
         "option 1",
         {"option 1: Push it", "text: The yard."}},
        {"<<linkappend>> keeps its words and adds its text after them",
         "SugarCube",
         {"Start\nA door.\n<<linkappend \"Knock\">> knock knock<</linkappend>>\n[[On]]",
          "On\nEnd."},
         "option 1",
         {"option 1: Knock", "option 2: On", "text: A door. Knock knock knock"}},
        {"Chapbook's reveal link gives way to its text",
         "Chapbook",
         {"Start\nGrass.\n\n{reveal link: 'Look closer', text: 'A key lies there.'}\n\n[[On]]",
          "On\nEnd."},
         "option 1",
         {"option 1: Look closer", "option 2: On", "text: Grass.  A key lies there."}},
        {"Chapbook's typography: curled quotes, dashes, an ellipsis, emphasis, small capitals",
         "Chapbook",
         {"Start\nIt's \"here\" -- now... the '90s, 5'10\", e---f, _slanted_ and snake_case, "
          "~~small caps~~.\n\n[[On]]",
          "On\nEnd."},
         "",
         {"text: It\u2019s \u201Chere\u201D \u2013 now\u2026 the \u201890s, 5\u201910\u201D, "
          "e\u2014f, slanted and snake_case, SMALL CAPS."}},
        {"a link inside the prose reads as its words, and text between links shows",
         "Harlowe",
         {"Start\nYou can [[go home->Home]] now.\n[[Stay]]\nOr wait here.", "Home\nHome.",
          "Stay\nStaying."},
         "",
         {"text: You can go home now. Or wait here.", "option 1: go home", "option 2: Stay"}},
        {"a story that declares no format plays as Twine publishes it, in Harlowe",
         "",
         {"Start\nGo [[north->North]] or stay.", "North\nCold."},
         "",
         {"text: Go north or stay."}},
        {"a word in parentheses inside the prose stays; one opening the body is the emotion",
         "Harlowe",
         {"Start\nEmma: (smile) Hello.\n[[On]]", "On\nIt was a long day (really).\n[[End]]",
          "End\nThe end."},
         "",
         {"speaker: Emma", "text: Hello.", "text: It was a long day (really)."}},
    };
    for (const Case& c : cases) {
        ScratchFolder tmp;
        const std::string file = tmp.Write("story.twee", tweeStory(c.format, c.passages)).string();
        // The first passage shown whole, then the moves, and what they lead to shown whole.
        CommandRun r = playHeadless(tmp, file, std::string("wait 2\ntap\n") + c.moves + "\ntap");
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.output;
        std::size_t from = 0;
        for (const std::string& line : c.expected) {
            std::size_t at = r.output.find("\n" + line + "\n", from);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << r.output;
            if (at != std::string::npos) from = at;
        }
    }
}

}  // namespace
