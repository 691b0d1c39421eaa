// What `check` tells an author about a chapter: the start passage it will begin at, one
// message per cause, what the game ignores or shows raw, the house rules, and translations
// that tell another story than the English one.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "story/story_check.h"
#include "story/story_import.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Imports small chapters written inside the tests and compares the problems reported with a
// passage, a part of the message and a severity. The check helper writes a document to a scratch
// folder and imports it as English chapter 1, either as one of the game's chapters or as a story
// played alone. The result is searched with has, counted with count, and printed with all when an
// expectation fails. Two groups skip that path: one calls the stage and emotion checks directly,
// the other compares an English document with a changed copy.
struct Expect {
    const char* passage;
    const char* fragment;
    bool error;
};

class StoryCheckTest : public ::testing::Test {
  protected:
    // Each test starts from reset static state, so what one import leaves behind cannot alter the
    // messages of another.
    void SetUp() override { StaticState::ResetAll(); }
    // The scratch folder lives only during this call, so the returned chapter is all a test can
    // look at afterwards. With alone set, the looser rules for a story outside the game's chapters
    // apply.
    ImportedChapter check(const std::string& document, bool alone = false) {
        sb::testing::ScratchFolder data;
        data.Write("en/CHAPTER1.txt", document);
        ImportOptions options;
        options.alone = alone;
        return ImportStoryChapter(content, "en", data.str(), 1, options);
    }
    // Lists the problems one to a line for failure messages. Only errors are told apart, so a note
    // is printed as a warning.
    static std::string all(const ImportedChapter& c) {
        std::string s;
        for (const StoryProblem& p : c.problems)
            s += std::string(p.error ? "error" : "warning") + " '" + p.passage + "': " + p.message +
                 "\n";
        return s;
    }
    // Counts by message text alone, whatever the passage or severity, which suits checks that a
    // message comes once or not at all.
    static int count(const ImportedChapter& c, const std::string& fragment) {
        return static_cast<int>(std::count_if(
            c.problems.begin(), c.problems.end(),
            [&](const StoryProblem& p) { return p.message.find(fragment) != std::string::npos; }));
    }
    // All three parts must fit one and the same problem; a right message on the wrong passage, or
    // with the wrong severity, does not count.
    static bool has(const ImportedChapter& c, const Expect& e) {
        return std::any_of(c.problems.begin(), c.problems.end(), [&](const StoryProblem& p) {
            return p.passage == e.passage && p.error == e.error &&
                   p.message.find(e.fragment) != std::string::npos;
        });
    }
    FolderResources content{STAGEBOOK_CONTENT_DIR};
};

// Starts with a blank line, so it can be appended straight after a passage's last link. It gives
// the chapter an end, which keeps unrelated messages about a missing end out of the results.
const char* kEnd = "\n\n:: CHAPTEREND\nNarrator: The end.\n";

// A passage named Start wins over the declared start. The declared one is used only when there is
// no Start: startnode 2 names 'Two', yet the chapter begins at 'Start' and a warning says so.
TEST_F(StoryCheckTest, TheChapterBeginsAtStartOrElseAtTheDeclaredStart) {
    struct Case {
        const char* what;
        std::string document;
        const char* first;
        const char* warning;  // a fragment of the one start warning, or ""
    } cases[] = {
        {"a passage named Start", ":: Start\nNarrator: Go.\n\n[[CHAPTEREND]]" + std::string(kEnd),
         "Start", ""},
        {"Twee's declared start without a Start",
         ":: StoryData\n{\"start\": \"Begin\"}\n\n:: Begin\nNarrator: Go.\n\n[[CHAPTEREND]]" +
             std::string(kEnd),
         "Begin", ""},
        {"HTML's start node beside a Start that differs",
         R"(<tw-storydata name="S" startnode="2"><tw-passagedata pid="1" name="Start" tags="">Narrator: A.

[[Two]]</tw-passagedata><tw-passagedata pid="2" name="Two" tags="">Narrator: B.

[[CHAPTEREND]]</tw-passagedata><tw-passagedata pid="3" name="CHAPTEREND" tags="">Narrator: End.</tw-passagedata></tw-storydata>)",
         "Start", "declares 'Two' as its start, but the chapter begins at 'Start'"},
        {"the declared start is Start",
         ":: StoryData\n{\"start\": \"Start\"}\n\n:: Start\nNarrator: Go.\n\n[[CHAPTEREND]]" +
             std::string(kEnd),
         "Start", ""},
        {"Twine 2 JSON's start by name",
         R"({"start": "Opening", "passages": [{"name": "Opening", "tags": [], "text": "Narrator: Go.\n\n[[CHAPTEREND]]"},
             {"name": "CHAPTEREND", "tags": [], "text": "Narrator: End."}]})",
         "Opening", ""},
        {"Twine's default passage as the only start",
         R"(<tw-storydata name="New" startnode="1"><tw-passagedata pid="1" name="Untitled Passage" tags="">Narrator: Go.

[[CHAPTEREND]]</tw-passagedata><tw-passagedata pid="2" name="CHAPTEREND" tags="">Narrator: End.</tw-passagedata></tw-storydata>)",
         "Untitled Passage", ""},
    };
    for (const Case& c : cases) {
        ImportedChapter r = check(c.document);
        EXPECT_FALSE(r.hasErrors()) << c.what << "\n" << all(r);
        EXPECT_EQ(r.result.firstPassage, c.first) << c.what;
        // The fragment picks out the warning about two different starts. It must come once where
        // they differ and be absent where they agree or only one exists.
        EXPECT_EQ(count(r, "as its start"), *c.warning ? 1 : 0) << c.what << "\n" << all(r);
        if (*c.warning) {
            EXPECT_TRUE(has(r, {"", c.warning, false})) << c.what << "\n" << all(r);
        }
    }
    // Begin is neither named Start nor declared as the start. The import does not fall back to the
    // first passage but reports an error.
    ImportedChapter none = check(":: Begin\nNarrator: Go.\n\n[[CHAPTEREND]]" + std::string(kEnd));
    EXPECT_TRUE(has(none, {"", "there is no start passage", true})) << all(none);
}

// A fault often leads to others, and the author should hear of the cause only. In the circle case
// C and D can both never reach the end, yet only C, where the way is lost, is reported; A still
// has a way through B.
TEST_F(StoryCheckTest, OneCauseGivesOneMessage) {
    struct Case {
        const char* what;
        std::string document;
        Expect expected;
        int errors;  // all the errors the document gives
    } cases[] = {
        {"a ')' before the '('",
         ":: Start\nEmma: Hi :) (smile) there\n\n[[CHAPTEREND]]" + std::string(kEnd),
         {"Start", "a ')' comes before the first '('", true},
         1},
        {"a '(' never closed",
         ":: Start\nEmma: (smile Hi\n\n[[CHAPTEREND]]" + std::string(kEnd),
         {"Start", "the '(' of the emotion is never closed", true},
         1},
        {"a link without a name",
         R"({"passages": [{"name": "Start", "tags": [], "text": "Emma: Hi\n\n[[X]]", "links": [{"link": "CHAPTEREND"}]},
             {"name": "CHAPTEREND", "tags": [], "text": "Narrator: End.", "links": []}]})",
         {"Start", "link 1 has no \"name\"", true},
         1},
        {"empty brackets",
         ":: Start\nEmma: Hi\n\n[[]]\n[[CHAPTEREND]]" + std::string(kEnd),
         {"Start", "link 1 names no passage: its brackets are empty", true},
         1},
        {"a broken link names its target, not its label",
         ":: Start\nEmma: Hi\n\n[[Go somewhere|Nowhere]]\n[[Or else->Gone]]\n[[Stay|CHAPTEREND]]" +
             std::string(kEnd),
         {"Start", "link 1 leads to 'Nowhere'", true},
         2},
        {"the way to the end lost behind one choice",
         ":: Start\nNarrator: Go.\n\n[[A]]\n\n:: A\nEmma: Which?\n\n[[Home|B]]\n[[Circle|C]]\n\n"
         ":: B\nNarrator: Home.\n\n[[CHAPTEREND]]\n\n:: C\nNarrator: Round.\n\n[[D]]\n\n:: "
         "D\nNarrator: And round.\n\n[[C]]" +
             std::string(kEnd),
         {"C", "from here the chapter can never reach its end", true},
         1},
        {"passages that are no list",
         R"({"passages": {"name": "Start"}})",
         {"", "the document has no \"passages\" list", true},
         1},
        {"a passage without a name",
         R"({"passages": [{"name": "Start", "text": "Narrator: x", "links": []}, {"text": "y", "links": []}]})",
         {"", "a passage without a \"name\" stopped the import after 1 passages", true},
         1},
        {"no way to the end at all",
         ":: Start\nNarrator: Go.\n\n[[A]]\n\n:: A\nNarrator: On.\n\n[[B]]\n\n:: B\nNarrator: "
         "Back.\n\n[[A]]",
         {"Start", "from here the chapter can never reach its end", true},
         1},
    };
    for (const Case& c : cases) {
        ImportedChapter r = check(c.document);
        EXPECT_TRUE(has(r, c.expected)) << c.what << "\n" << all(r);
        // Each error adds one, so warnings may come along without changing the total. The case of
        // two broken links expects 2, because each link is a cause of its own.
        int errors = 0;
        for (const StoryProblem& p : r.problems) errors += p.error;
        EXPECT_EQ(errors, c.errors) << c.what << "\n" << all(r);
        // The general hint about a missing parenthesis must not come on top of the message that
        // names the exact fault.
        EXPECT_EQ(count(r, "is a \")\" missing"), 0) << c.what;
        EXPECT_LE(count(r, "never reach its end"), 1) << c.what;
    }
    ImportedChapter broken = check(
        ":: Start\nEmma: Hi\n\n[[Go somewhere|Nowhere]]\n[[Stay|CHAPTEREND]]" + std::string(kEnd));
    // No message may quote the label: the author has to look for the target 'Nowhere', not for the
    // words shown to the player.
    EXPECT_EQ(count(broken, "Go somewhere"), 0) << all(broken);
}

TEST_F(StoryCheckTest, WhatThePlayerWouldSeeRawIsReportedAndSummed) {
    // A story format the game does not play: its markup shows as it stands.
    const std::string document =
        ":: StoryData\n{\"format\": \"Snowman\"}\n\n"
        ":: Start\nEmma: Hi <<set $x to 1>> and $name, _tmp (if: $ok)[yes] <b>bold</b> and "
        "[[here|CHAPTEREND]]\n\n"
        "[[Go|CHAPTEREND][$x to 2]] or maybe\n[[CHAPTEREND]]" +
        std::string(kEnd);
    ImportedChapter r = check(document);
    // The passage mixes the markup of several formats, and each piece must be quoted as written,
    // so the author can find it in the text. All of them are warnings.
    const Expect expected[] = {
        {"Start", "the macro '<<set $x to 1>>'", false},
        {"Start", "the variable '$name'", false},
        {"Start", "the variable '_tmp'", false},
        {"Start", "the macro '(if: $ok)'", false},
        {"Start", "the HTML tag '<b>'", false},
        {"Start", "the HTML tag '</b>'", false},
        {"Start", "the player would see the link '[[here|CHAPTEREND]]'", false},
        {"Start", "the text '[[Go|CHAPTEREND][$x to 2]] or maybe' stands among the links", false},
        {"Start", "the setter '[$x to 2]' of the link '[[Go|CHAPTEREND][$x to 2]]' is ignored",
         false},
    };
    for (const Expect& e : expected) EXPECT_TRUE(has(r, e)) << e.fragment << "\n" << all(r);
    EXPECT_FALSE(r.hasErrors()) << all(r);
    // The setter is dropped but the link still works: the target is read up to the first closing
    // bracket.
    EXPECT_EQ(r.result.passages.at(0).options.at(0).target, "CHAPTEREND")
        << "the setter link keeps its target";
    // The summary counts by kind and chooses singular or plural by the number: the opening and the
    // closing tag of the bold word count as 2 HTML tags, while the single setter stays "1 link
    // setter".
    EXPECT_EQ(
        r.ignored.Summary(),
        "ignored or shown raw: 1 link inside the text, 1 line of text among the links, 2 macros, "
        "4 variables, 2 HTML tags, 1 link setter");

    // The counterexample: an emotion in parentheses, a number in braces and a colon inside the
    // sentence look like markup but must not be taken for it.
    ImportedChapter clean =
        check(":: Start\nEmma: (smile) A price {2} and a time: noon.\n\n[[CHAPTEREND]]" +
              std::string(kEnd));
    EXPECT_FALSE(clean.ignored.any()) << all(clean);

    // A passage of links alone, one to a line, is Twine's way of writing choices: nothing
    // of it would show raw, so nothing is said.
    ImportedChapter choices =
        check(":: Start\n[[Left|CHAPTEREND]]\n[[Right->CHAPTEREND]]" + std::string(kEnd));
    EXPECT_FALSE(choices.ignored.any()) << all(choices);
    // The passage shows no text at all, so the brackets of its links cannot appear on screen.
    EXPECT_EQ(choices.result.passages.at(0).text, "");
}

// One chapter breaks several rules at once, each in a passage of its own where possible. All of
// these give warnings; the label that collides with a saved-progress key is tried in a second
// chapter, because it is an error.
TEST_F(StoryCheckTest, TheHouseRulesOfWritingAChapter) {
    const std::string document =
        ":: Start [CHANGE]\nBOSTON - LIBRARY - Emma\n\n[[MeetEmma]]\n\n"
        ":: MeetEmma [CHANGE]\nEmma - Chris - Nick\n\n[[Puzzled]]\n\n"
        ":: Puzzled\nChris: (bored) You?\n\n[[Choice]]\n\n"
        ":: Choice\nEmma: (smile) Well?\n\n[[Pay up {2}|gems]]\n[[No|CHAPTEREND]]\n\n"
        ":: gems\nNarrator: Paid.\n\n[[start]]\n\n"
        ":: start\nNarrator: Again.\n\n[[CHAPTEREND]]" +
        std::string(kEnd);
    ImportedChapter r = check(document);
    // The label without its price is just "gems". A paid option under that name would share a key
    // with the saved progress, and so it is refused.
    const std::string badLabel =
        ":: Start\nEmma: (smile) Well?\n\n[[gems {2}|CHAPTEREND]]\n[[No|CHAPTEREND]]" +
        std::string(kEnd);
    ImportedChapter paid = check(badLabel);
    EXPECT_TRUE(
        has(paid, {"Start", "the paid option 'gems' is named like a saved-progress key", true}))
        << all(paid);

    // The counts come from the stage lines: BOSTON and LIBRARY make 2 places, and Emma, Chris and
    // Nick make 3 characters. Of the two passages that differ only in case, 'start' is taken as
    // the start and 'Start' gets the message.
    const Expect expected[] = {
        {"Start", "names 2 places", false},
        {"MeetEmma", "holds the character name 'Emma'", false},
        {"MeetEmma", "names 3 characters", false},
        {"Puzzled", "no character can show the emotion 'BORED'", false},
        {"Start", "differs from the start passage 'start' only in letter case", false},
    };
    for (const Expect& e : expected) EXPECT_TRUE(has(r, e)) << e.fragment << "\n" << all(r);
    // The chapter uses two emotion words: "bored" becomes BORED, which nobody can show, and
    // "smile" becomes HAPPY. Exactly one message proves that the second is accepted.
    EXPECT_EQ(count(r, "no character can show"), 1) << "HAPPY shows on every character\n" << all(r);
}

TEST(StageCheck, EveryCharacterShowsEveryEmotionTheParserProduces) {
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    // Run on the shipped content, where any problem at all is a failure.
    std::vector<StoryProblem> problems = CheckStage(content);
    for (const StoryProblem& p : problems) ADD_FAILURE() << p.message;

    // A made-up table with one gap: NORMAL, SAD and ANGRY each have their IDDLE partner, HAPPY has
    // none, and THINKING stands alone on purpose.
    CharacterStates states{
        {"EMMA",
         {"NORMAL", "IDDLENORMAL", "HAPPY", "SAD", "IDDLESAD", "ANGRY", "IDDLEANGRY", "THINKING"}}};
    std::vector<StoryProblem> missing;
    CheckCharacterEmotions(states, missing);
    // The size is asserted before element 0 is read. A count of 2 would mean that THINKING was
    // asked for an idle state as well.
    ASSERT_EQ(missing.size(), 1u) << "THINKING keeps its face and needs no idle state";
    EXPECT_NE(missing[0].message.find("EMMA has no animation state IDDLEHAPPY"), std::string::npos)
        << missing[0].message;
}

TEST(Translations, EveryDifferenceFromTheEnglishChapterIsAnError) {
    // The pattern for the comparisons: a passage with a stage line, one with a paid and a free
    // choice, and an end. The cases below are made from it by one replacement each.
    const std::string english =
        R"({"passages": [{"name": "Start", "tags": ["CHANGE"], "text": "BOSTON - Emma\n\n[[Talk]]", "links": [{"name": "Talk", "link": "Talk"}]},
           {"name": "Talk", "tags": [], "text": "Emma: Hi\n\n[[Pay {2}|End]]\n[[No|End]]", "links": [{"name": "Pay {2}|End", "link": "End"}, {"name": "No|End", "link": "End"}]},
           {"name": "End", "tags": [], "text": "Narrator: Bye.", "links": []}]})";
    // Replaces each occurrence, because a link stands both in the text and in the links list. The
    // search goes on behind the inserted text, so a replacement that contains the searched words
    // cannot loop.
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string s = english;
        for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string translation;
        Expect expected;
    } cases[] = {
        {"a tag",
         changed(R"("tags": [], "text": "Emma)", R"("tags": ["CALL"], "text": "Emma)"),
         {"Talk", "tags 'CALL' where English has none", true}},
        {"a stage line",
         changed("BOSTON - Emma", "LIBRARY - Emma"),
         {"Start", "stage line 'LIBRARY - Emma' where English has 'BOSTON - Emma'", true}},
        {"a link target",
         changed(R"("link": "Talk")", R"("link": "Chat")"),
         {"Start", "link targets 'Chat' where English has 'Talk'", true}},
        {"a price",
         changed("Pay {2}|End", "Paga {3}|End"),
         {"Talk", "prices '{3}', 'free' where English has '{2}', 'free'", true}},
        {"a passage name",
         changed(R"("name": "End")", R"("name": "Fine")"),
         {"End", "English has this passage and the translation does not", true}},
    };
    std::vector<StoryProblem> same;
    // Only spoken words differ here. This must give no problem at all, or each real translation
    // would be reported.
    CompareTranslation(english, changed("Emma: Hi", "Emma: Ciao"), same);
    EXPECT_TRUE(same.empty()) << "the words may differ";
    // The expected error must be among the problems; others may stand beside it, since a single
    // change can show in more than one place.
    for (const Case& c : cases) {
        std::vector<StoryProblem> problems;
        CompareTranslation(english, c.translation, problems);
        bool found = false;
        for (const StoryProblem& p : problems)
            found = found || (p.passage == c.expected.passage && p.error &&
                              p.message.find(c.expected.fragment) != std::string::npos);
        std::string said;
        for (const StoryProblem& p : problems) said += p.passage + ": " + p.message + "\n";
        EXPECT_TRUE(found) << c.what << "\n" << said;
    }
}

TEST_F(StoryCheckTest, APassageOfMoreThanThreePagesOnAPhoneIsWarnedAbout) {
    std::string sentences;
    // One sentence with its space is 48 characters, so 60 of them make 2880. The short passage
    // takes the first 300, a little over six sentences.
    for (int i = 0; i < 60; ++i) sentences += "The boats broke loose in the night, one by one. ";
    ImportedChapter r =
        check(":: Start\nNarrator: " + sentences + "\n\n[[Short]]\n\n:: Short\n" +
              "Narrator: " + sentences.substr(0, 300) + "\n\n[[CHAPTEREND]]" + std::string(kEnd));
    // Only the words of the warning are matched, not the number of pages, so a small change of
    // layout does not break the test.
    EXPECT_TRUE(has(r, {"Start", "pages on a phone screen", false})) << all(r);
    EXPECT_FALSE(has(r, {"Short", "pages on a phone screen", false})) << all(r);
    // Length is a matter of taste for the author: even the long passage leaves the chapter
    // playable.
    EXPECT_FALSE(r.hasErrors()) << all(r);
}

// Links as Twine writes them to web addresses: the label's side and the address's side in
// each of Twine's link forms.
constexpr const char* kCrossroads = R"(:: Start
Narrator: Six roads. Which way?

[[North]]
[[South->South]]
[[East|East]]
[[West<-West]]
[[River]]
[[Home]]
[[Read about Twine|https://twinery.org]]

:: North
Narrator: Snow.

:: South
Narrator: Sand.

:: East
Narrator: Sunrise.

:: West
Narrator: Sunset.

:: River
Narrator: Water.

:: Home
Narrator: Thanks for playing.

[[https://twinery.org]]
[[Credits->https://twinery.org/cookbook]]
[[mailto:author@example.org<-Write to me]]

:: Lost
Narrator: No road leads here.

[[Nowhere]]
)";

// The same story is imported twice, alone and as a chapter of the game, to show which rules depend
// on that setting: the number of choices, and broken links that no way leads to.
TEST_F(StoryCheckTest, ATwineStoryPlayedAloneMayOfferAListAndLinksToTheWeb) {
    ImportedChapter alone = check(kCrossroads, true);
    EXPECT_FALSE(alone.hasErrors()) << all(alone);
    // Passages are reached by their position in the document: Start is 0 and Home, after the five
    // places before it, is 6. A passage added in between would shift these numbers.
    const TemplatePassage& start = alone.result.passages.at(0);
    EXPECT_EQ(start.kind, PassageKind::Branch);
    // Six roads and one web address: a link to the web takes its place among the options like the
    // others.
    ASSERT_EQ(start.options.size(), 7u);
    EXPECT_EQ(start.options[3].target, "West");
    EXPECT_EQ(start.options[6].label, "Read about Twine");
    EXPECT_EQ(start.options[6].url, "https://twinery.org");
    // The entry stays in next, but empty, so that next keeps the same positions as options.
    EXPECT_EQ(start.next.at(6), "") << "a web address is no passage";
    // An ending with links to the web only: it ends the chapter, its links stay buttons.
    const TemplatePassage& home = alone.result.passages.at(6);
    EXPECT_EQ(home.kind, PassageKind::End);
    // Unlike Start, an ending has no list of next passages, not even empty entries for its web
    // links; the options alone keep them.
    EXPECT_TRUE(home.next.empty());
    ASSERT_EQ(home.options.size(), 3u);
    EXPECT_EQ(home.options[0].url, "https://twinery.org");
    EXPECT_EQ(home.options[1].label, "Credits");
    EXPECT_EQ(home.options[2].url, "mailto:author@example.org");
    // In this form the arrow points left, so the address stands before it and the label after it.
    EXPECT_EQ(home.options[2].label, "Write to me");
    // A broken link where no way leads is Twine's business only when the passage is played.
    EXPECT_TRUE(has(alone, {"Lost", "leads to 'Nowhere'", false})) << all(alone);

    // The game's own chapters keep three option slots, and every broken link refuses them.
    ImportedChapter chapter = check(kCrossroads);
    // Imported as a chapter of the game, the same seven links are an error, because a choice there
    // has at most three options.
    EXPECT_TRUE(
        has(chapter,
            {"Start", "has 7 links; a choice of the game's chapters offers at most three", true}))
        << all(chapter);
    EXPECT_TRUE(has(chapter, {"Lost", "leads to 'Nowhere'", true})) << all(chapter);
    // Web links on an ending are no broken passages, in a chapter of the game either.
    EXPECT_FALSE(has(chapter, {"Home", "twinery", true})) << all(chapter);

    // A broken link on a way the player can take stays an error, alone or not.
    ImportedChapter reached = check(":: Start\nNarrator: Go.\n\n[[Gone]]\n", true);
    // The difference from Lost is that the player starts here: setting alone relaxes the rule only
    // for passages that cannot be reached.
    EXPECT_TRUE(has(reached, {"Start", "leads to 'Gone'", true})) << all(reached);
}

}  // namespace

namespace {

// A stranger helps, is shown as a stranger, and is named in one branch only; the other way
// never names him.
const char* kStrangerChapter = R"(:: Start
Narrator: A street.

[[Help]]

:: Help [STRANGER]
Oliver: (smile) Allow me.

[[Choice]]

:: Choice
Emma: What now?

[[Ask his name|Name]]
[[Walk on|Walk]]

:: Name [NAMED-Oliver]
Oliver: Oliver Caldwell.

[[After]]

:: Walk
Narrator: She walks on.

[[After]]

:: After
%s

[[CHAPTEREND]]

:: CHAPTEREND
Narrator: The end.
)";

// Puts the text in place of the two characters of the mark in After, where both ways meet again.
// It is a plain replacement, so a percent sign in the text has no special meaning.
std::string strangerChapter(const std::string& after) {
    std::string s = kStrangerChapter;
    s.replace(s.find("%s"), 2, after);
    return s;
}

// Two ways lead to After, and only the one through Name has named Oliver. Showing his name there
// is an error, since players who walked on do not know it; a stranger's tag there is only a
// warning, since one of the ways needs it.
TEST_F(StoryCheckTest, ASpeakerIsShownByNameOnlyOnceTheStoryHasNamedThem) {
    struct Case {
        const char* what;
        std::string document;
        std::vector<Expect> expected;
        int problems;  // stand-in problems in all
    } cases[] = {
        // A stranger again where one way has named him: a warning, since the other way needs
        // the stranger.
        {"named on one way, a stranger still on the other", strangerChapter("Oliver: [STRANGER]"),
         {{"After", "a stranger's tag after the passage that names Oliver", false}}, 1},
        {"his name shown where one way has not named him", strangerChapter("Oliver: Again."),
         {{"After", "the tag shows Oliver before the story names them", true}}, 1},
        {"no naming passage, shown by name and then as a stranger again",
         ":: Start\nOliver: Hello.\n\n[[Later]]\n\n:: Later [STRANGER]\nOliver: Me again.\n\n"
         "[[CHAPTEREND]]" + std::string(kEnd),
         {{"Start", "after it shows them as a stranger", true}}, 1},
        {"a stranger after the passage that names him",
         ":: Start [NAMED-Oliver]\nOliver: I am Oliver.\n\n[[Later]]\n\n:: Later [STRANGER]\n"
         "Oliver: Me again.\n\n[[CHAPTEREND]]" + std::string(kEnd),
         {{"Later", "a stranger's tag after the passage that names Oliver", false}}, 1},
        {"a naming tag for someone who never speaks",
         ":: Start [NAMED-Simon]\nNarrator: Nobody.\n\n[[CHAPTEREND]]" + std::string(kEnd),
         {{"Start", "names a character who never speaks", true}}, 1},
    };
    for (Case& c : cases) {
        // The "[STRANGER]" of the first case is a tag on After, written in its header.
        std::string doc = c.document;
        // The template can fill in only the body of After, while a tag belongs in the header. The
        // first case therefore carries a marker line that is rewritten here; the other cases do
        // not contain it and stay as they are.
        if (auto at = doc.find(":: After\nOliver: [STRANGER]"); at != std::string::npos)
            doc.replace(at, std::string(":: After\nOliver: [STRANGER]").size(),
                        ":: After [STRANGER]\nOliver: Again.");
        ImportedChapter r = check(doc);
        // Adds up the four kinds of message about names and strangers, so other problems of these
        // short chapters do not disturb the total.
        int found = count(r, "before the story names") + count(r, "shows them as a stranger") +
                    count(r, "never speaks") + count(r, "stranger's tag");
        // The total catches a second message about the same slip, which the search for the
        // expected one would not notice.
        EXPECT_EQ(found, c.problems) << c.what << "\n" << all(r);
        for (const Expect& e : c.expected) EXPECT_TRUE(has(r, e)) << c.what << "\n" << all(r);
    }
}

}  // namespace
