// Completing an imported chapter, storing it as a template and building it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/ui/ui.h"
#include "story/chapter_script.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"
#include "story/story_import.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Takes chapters through import, JSON and scene building, and checks what each stage hands to the
// next. An import gives a result template together with a list of problems, so a test reads one,
// the other or both. ToJson and FromJson carry the template through text, and Instantiate turns
// what comes back into nodes under the engine's scene root. Input comes from the fixture folder,
// from scratch folders filled inside a test, or from the shipped stories. Static state is reset
// before each fixture test, and the passage helper throws when a name is absent.
const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";

class TemplateTest : public ::testing::Test {
  protected:
    // Static fields outlive a single test, so they are reset first; a setting or document left by
    // one test would otherwise reach the next import.
    void SetUp() override { StaticState::ResetAll(); }
    // The chapter document is looked up under dir by language code and number: code "en" and n = 1
    // read en/CHAPTER1.txt. The resources come from the shipped content, whatever dir is.
    ImportedChapter import(const std::string& dir, int n, const std::string& code = "en") {
        return ImportStoryChapter(content, code, dir, n);
    }
    // Passage and severity must match exactly, the message only by a part of it. A warning with
    // the right words does not satisfy a check for an error, and an empty passage name stands for
    // a problem of the whole chapter.
    static bool has(const ImportedChapter& c, const std::string& passage,
                    const std::string& fragment, bool error = true) {
        return std::any_of(c.problems.begin(), c.problems.end(), [&](const StoryProblem& p) {
            return p.passage == passage && p.error == error &&
                   p.message.find(fragment) != std::string::npos;
        });
    }
    FolderResources content{STAGEBOOK_CONTENT_DIR};
};

// The name is compared exactly, letter case included. The reference points into the template, so
// the template must outlive it.
const TemplatePassage& passage(const ChapterTemplate& t, const std::string& name) {
    for (const auto& p : t.passages)
        if (p.name == name) return p;
    // Throwing makes a missing passage fail the test with its name, since there is no object a
    // reference could be returned to.
    throw std::runtime_error("no passage " + name);
}

TEST_F(TemplateTest, CompletesKindsOptionsPricesTargetsAndCues) {
    ImportedChapter c = import(kFixtures, 1);
    // Warnings and notes fail here too, not only errors: this fixture must import without any
    // remark.
    for (auto& p : c.problems) ADD_FAILURE() << p.passage << ": " << p.message;
    const ChapterTemplate& t = c.result;
    EXPECT_EQ(t.name, "enChapter1");
    EXPECT_EQ(t.title, "A Small Test Chapter");
    EXPECT_EQ(t.firstPassage, "Start");
    EXPECT_EQ(t.branchCount(), 1);
    // The one paid option is the gown of Choose with price 3; the other two options there are
    // free.
    EXPECT_EQ(t.paidOptionCount(), 1);

    EXPECT_EQ(passage(t, "Start").kind, PassageKind::SceneChange);
    EXPECT_EQ(passage(t, "Dress").kind, PassageKind::ChangeRoom);
    EXPECT_EQ(passage(t, "CHAPTEREND").kind, PassageKind::End);
    const TemplatePassage& choose = passage(t, "Choose");
    ASSERT_EQ(choose.kind, PassageKind::Branch);
    ASSERT_EQ(choose.options.size(), 3u);
    EXPECT_EQ(choose.options[0].label, "Wear the gown");
    EXPECT_EQ(choose.options[0].price, 3);
    EXPECT_EQ(choose.options[1].label, "Stay as I am");
    EXPECT_FALSE(choose.options[1].price);
    EXPECT_EQ(choose.options[2].label, "Leave") << "an arrow link's label";
    // next runs parallel to options, so the option at index 2, "Leave", leads to Dress. An option
    // and its target must be added or moved together.
    EXPECT_EQ(choose.next, (std::vector<std::string>{"Gown", "Plain", "Dress"}));
    EXPECT_EQ(passage(t, "Hello").speakerLabel, "Chris");
    EXPECT_EQ(passage(t, "Plain").speakerLabel, "") << "narration has no speaker tag";

    // Reduces actions to their operation names, keeping the order; differences in anything else an
    // action holds are not seen by these comparisons.
    auto ops = [](const std::vector<Action>& list) {
        std::vector<std::string> out;
        for (auto& a : list) out.push_back(a.operation);
        return out;
    };
    EXPECT_EQ(ops(passage(t, "Hello").onStart), std::vector<std::string>{"IncomingCall"});
    // The ringing begins and ends on one passage: the start list of Hello begins it and its
    // disable list stops it.
    EXPECT_EQ(ops(passage(t, "Hello").onDisable), std::vector<std::string>{"StopRinging"});
    EXPECT_EQ(ops(passage(t, "Knock").onStart),
              (std::vector<std::string>{"Knocking", "SuspensfulMusic"}));
    // The music cue spans passages instead: Knock starts it, and the start list of Calm stops it.
    EXPECT_EQ(ops(passage(t, "Calm").onStart), std::vector<std::string>{"StopSuspensfulMusic"});
    EXPECT_EQ(passage(t, "Calm").isChangeCharsDefaultClothes, -1);
}

TEST_F(TemplateTest, RoundTripsThroughItsFileAndBuildsAFreshTreeEachTime) {
    ImportedChapter c = import(kFixtures, 1);
    std::string error;
    // A refusal comes back as an empty result with the reason in error, which is why the assertion
    // prints error before anything is read from back.
    auto back = ChapterTemplate::FromJson(c.result.ToJson(), error);
    ASSERT_TRUE(back) << error;
    // Comparing the two JSON texts covers each field that is written, without naming the fields
    // one by one.
    EXPECT_EQ(back->ToJson(), c.result.ToJson());

    Engine engine;
    // Two instances are made from the same template, so that a reference leading into the wrong
    // tree can be noticed below.
    SceneObject* a = back->Instantiate(engine.sceneRoot());
    SceneObject* b = back->Instantiate(engine.sceneRoot());
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->activeSelf());
    // One child for each passage and nothing else: displays must not add children to the chapter
    // root.
    ASSERT_EQ(a->childCount(), c.result.passages.size());
    // The start is held as a reference to a node, so it is checked for null before its name is
    // read.
    auto* start = a->GetComponent<ChapterScript>()->firstPassage;
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->name(), "Start");
    for (auto& child : a->children()) EXPECT_FALSE(child->activeSelf()) << child->name();

    // References point into the same instance.
    auto* choose = a->Find("Choose")->GetComponent<PassagScript>();
    ASSERT_EQ(choose->linkRefs.size(), 3u);
    // This compares node addresses, not names: b holds a Gown as well, and a link to that one
    // would fail here.
    EXPECT_EQ(choose->linkRefs[0], a->Find("Gown"));
    EXPECT_TRUE(choose->linkRefs[0]->IsChildOf(a));

    // Displays are built when the node is first activated: a branch gets three slots,
    // the paid one with its price tag as the button's second child.
    a->SetActive(true);
    // The chapter root was switched on first, as it starts inactive like its passages. Switching
    // on this node then fills optionsHolder and options, which the next lines rely on.
    choose->gameObject()->SetActive(true);
    ASSERT_NE(choose->optionsHolder, nullptr);
    ASSERT_NE(choose->options[0], nullptr);
    EXPECT_EQ(choose->options[0]->text(), "Wear the gown");
    // The option entry is the label's text component; its parent node is the button that carries
    // label and price tag.
    SceneObject* button = choose->options[0]->gameObject()->parent();
    ASSERT_EQ(button->childCount(), 2u);
    // The price sits one level deeper than the label: the button's second child is the tag, and
    // the tag's first child holds the text. The gown's price 3 becomes "3".
    EXPECT_EQ(button->GetChild(1)->GetChild(0)->GetComponent<Text>()->text(), "3");
    EXPECT_EQ(choose->options[1]->gameObject()->parent()->childCount(), 1u) << "a free option";
    EXPECT_EQ(a->Find("Hello")->GetComponent<PassagScript>()->OnStartEvent.actions.size(), 1u);
}

TEST_F(TemplateTest, DamagedOrForeignTemplatesAreRefused) {
    ImportedChapter c = import(kFixtures, 1);
    std::string good = c.result.ToJson();
    std::string wrongVersion = good;
    // The searched text is 12 characters long, which is the count replaced. If ToJson spelled the
    // field differently, find would return npos and replace would throw, so the case cannot
    // quietly turn into a good template.
    wrongVersion.replace(wrongVersion.find("\"version\": 1"), 12, "\"version\": 99");
    std::string badTarget = good;
    const std::string gown = "\"name\": \"Gown\"";
    // Only the first match is renamed. Choose still leads to Gown, so the stored template now has
    // a target that no passage answers to.
    badTarget.replace(badTarget.find(gown), gown.size(), "\"name\": \"Gone\"");
    // The inputs go from no text, through valid JSON of the wrong shape, to a version or target
    // that does not fit and a file cut off halfway. Each must be refused by itself.
    for (const std::string& text : {std::string(""), std::string("{}"), std::string("[1,2]"),
                                    wrongVersion, badTarget, good.substr(0, good.size() / 2)}) {
        std::string error;
        EXPECT_FALSE(ChapterTemplate::FromJson(text, error)) << text.substr(0, 40);
        // A refusal without a reason would leave the caller nothing to show, so error must be
        // filled each time.
        EXPECT_FALSE(error.empty());
    }
}

// The fixture holds several faults at once, so this also shows that one fault does not keep the
// others from being reported; passage B alone gets two.
TEST_F(TemplateTest, BrokenChapterGetsOneClearMessagePerFault) {
    ImportedChapter c = import(kFixtures, 2);
    EXPECT_TRUE(c.hasErrors());
    EXPECT_TRUE(has(c, "Crowd", "at most three"));
    EXPECT_TRUE(has(c, "A", "must be the chapter end"));
    EXPECT_TRUE(has(c, "B", "{lots}"));
    EXPECT_TRUE(has(c, "B", "'Nowhere', which is not a passage"));
    EXPECT_TRUE(has(c, "", "no start passage"));
    EXPECT_TRUE(has(c, "Opening", "'ATLANTIS' is neither a place"));
}

TEST_F(TemplateTest, UnreadableDocumentsAreReportedWithTheirFault) {
    sb::testing::ScratchFolder data;
    struct Case {
        const char* body;
        const char* fragment;
    } cases[] = {
        {"", "empty"},
        {"this is not a story", "not a story document"},
        {"{\"passages\": [", "not JSON"},
        {"{\"chapters\": []}", "passages"},
        {"{\"passages\": [{\"name\": \"Start\", \"text\": \"x\", \"links\": []}, {\"text\": "
         "\"y\"}]}",
         "name"},
        {"<html><body>no story</body></html>", "tw-storydata"},
    };
    int n = 1;
    // Each case gets its own chapter number, so no import can read the document of an earlier
    // case. The number advances only after the file of that number has been written.
    for (const Case& k : cases) {
        data.Write("en/CHAPTER" + std::to_string(n) + ".txt", k.body);
        ImportedChapter c = import(data.str(), n++);
        EXPECT_TRUE(c.hasErrors()) << k.body;
        // The failure text reads the first problem only if there is one, because an import that
        // reports nothing has no element 0.
        EXPECT_TRUE(has(c, "", k.fragment))
            << k.body << " / " << (c.problems.empty() ? "" : c.problems[0].message);
    }
    // The cases used numbers 1 to 6, so no document 14 exists. A chapter that is not there sets
    // the missing flag.
    ImportedChapter missing = import(data.str(), 14);
    EXPECT_TRUE(missing.missing);
    // Only the folder en was written, so chapter 1 exists in English and not under the code "xx".
    EXPECT_TRUE(import(data.str(), 1, "xx").hasErrors());
}

TEST_F(TemplateTest, PublishedHtmlReadsLikeTwee) {
    sb::testing::ScratchFolder data;
    data.Write("en/CHAPTER1.txt", R"(<html><body><tw-storydata name="Html Story" startnode="1">
<tw-passagedata pid="1" name="Start" tags="CHANGE">BOSTON - Emma

[[Next]]</tw-passagedata>
<tw-passagedata pid="2" name="Next" tags="">Emma: (happy) Fish &amp; chips?

[[Yes please|CHAPTEREND]]
[[No thanks {2}|CHAPTEREND]]</tw-passagedata>
<tw-passagedata pid="3" name="CHAPTEREND" tags="">Narrator: The end.</tw-passagedata>
</tw-storydata></body></html>)");
    ImportedChapter c = import(data.str(), 1);
    // Only errors fail the test here; a warning or note about this small story is accepted.
    for (auto& p : c.problems)
        if (p.error) ADD_FAILURE() << p.passage << ": " << p.message;
    // The title comes from the name attribute of the story element.
    EXPECT_EQ(c.result.title, "Html Story");
    // The entity is decoded to a plain ampersand, and the speaker and the emotion in parentheses
    // have been cut from the text.
    EXPECT_EQ(passage(c.result, "Next").text, "Fish & chips?");
    // The second link carries {2}, read as price 2. Both options lead to the same passage, so they
    // can be told apart only by position and label.
    EXPECT_EQ(passage(c.result, "Next").options.at(1).price, 2);
}

TEST_F(TemplateTest, PassagesWithoutLinksEndAChapterThatHasNoChapterEnd) {
    struct Case {
        const char* what;
        const char* twee;
        std::vector<std::string> ends;  // the passages that end the chapter
        const char* note;               // the one note, or ""
        const char* deadEnd;            // the passage reported as a dead end, or ""
    } cases[] = {
        {"several endings, no CHAPTEREND",
         ":: Start\nNarrator: Go.\n\n[[Left|Home]]\n[[Right|Lost]]\n[[Back|Rescue]]\n\n"
         ":: Home\nNarrator: Home.\n\n:: Lost\nNarrator: Lost.\n\n:: Rescue\nNarrator: Saved.\n",
         {"Home", "Lost", "Rescue"},
         "3 endings: Home, Lost, Rescue",
         ""},
        {"one ending",
         ":: Start\nNarrator: Go.\n\n[[Home]]\n\n:: Home\nNarrator: Home.\n",
         {"Home"},
         "1 ending: Home",
         ""},
        {"a CHAPTEREND makes any other passage without links a dead end",
         ":: Start\nNarrator: Go.\n\n[[Up|CHAPTEREND]]\n[[Down|Cellar]]\n\n"
         ":: Cellar\nNarrator: Stuck.\n\n:: CHAPTEREND\nNarrator: The end.\n",
         {"Cellar", "CHAPTEREND"},
         "",
         "Cellar"},
        {"CHAPTEREND1 in any case counts as the chapter end too",
         ":: Start\nNarrator: Go.\n\n[[Up|chapterEnd1]]\n[[Down|Cellar]]\n\n"
         ":: Cellar\nNarrator: Stuck.\n\n:: chapterEnd1\nNarrator: The end.\n",
         {"Cellar", "chapterEnd1"},
         "",
         "Cellar"},
    };
    int n = 1;
    // The folder is made anew for each case, so a case sees its own document and nothing else.
    for (const Case& k : cases) {
        sb::testing::ScratchFolder data;
        data.Write("en/CHAPTER" + std::to_string(n) + ".txt", k.twee);
        ImportedChapter c = import(data.str(), n++);
        std::vector<std::string> ends, notes;
        // The names are gathered in document order, and the expected lists rely on it: Cellar
        // stands before CHAPTEREND because it is written first. A dead end still gets the kind
        // End, although it is reported as an error too.
        for (const auto& p : c.result.passages)
            if (p.kind == PassageKind::End) ends.push_back(p.name);
        for (const StoryProblem& p : c.problems)
            if (p.note) {
                notes.push_back(p.message);
                EXPECT_FALSE(p.error) << k.what << ": a note is no error";
            }
        EXPECT_EQ(ends, k.ends) << k.what;
        // Whole lists are compared, so an unexpected second note fails as well. An empty expected
        // note means that there must be no note at all.
        EXPECT_EQ(notes, *k.note ? std::vector<std::string>{k.note} : std::vector<std::string>{})
            << k.what;
        // The expected strings are tested by their first character: an empty deadEnd means that
        // the import must give no error.
        EXPECT_EQ(c.hasErrors(), *k.deadEnd != 0) << k.what;
        if (*k.deadEnd) {
            EXPECT_TRUE(has(c, k.deadEnd, "must be the chapter end")) << k.what;
        }
    }
}

// Home ends the chapter because it has no links, not because of its name. The mark must therefore
// pass through the JSON and onto the built node, while Start, which has a link, must stay without
// it.
TEST_F(TemplateTest, EndingsKeepTheirMarkThroughTheStoredTemplate) {
    sb::testing::ScratchFolder data;
    data.Write("en/CHAPTER1.txt",
               ":: Start\nNarrator: Go.\n\n[[Home]]\n\n:: Home\nNarrator: Home.\n");
    ImportedChapter c = import(data.str(), 1);
    ASSERT_FALSE(c.hasErrors());
    std::string error;
    auto back = ChapterTemplate::FromJson(c.result.ToJson(), error);
    ASSERT_TRUE(back) << error;
    Engine engine;
    SceneObject* root = back->Instantiate(engine.sceneRoot());
    EXPECT_TRUE(root->Find("Home")->GetComponent<PassagScript>()->endsChapter);
    EXPECT_FALSE(root->Find("Start")->GetComponent<PassagScript>()->endsChapter);
}

}  // namespace

namespace {

// Portuguese changed its names; a paid option bought under the earlier names keeps the label
// its players bought as its earlier mark, and an option that names nobody who changed has none.
TEST_F(TemplateTest, APaidOptionOfALanguageWhoseNamesChangedKeepsItsEarlierLabel) {
    // This reads the shipped Portuguese chapter 11, so a change to that story's paid options can
    // change what is expected here.
    ImportedChapter c = import(std::string(STAGEBOOK_CONTENT_DIR) + "/stories", 11, "pt");
    ASSERT_FALSE(c.hasErrors());
    int withMark = 0, paid = 0;
    for (const TemplatePassage& p : c.result.passages)
        for (const TemplateOption& o : p.options) {
            // An option without a price is skipped: earlier labels matter only where something was
            // bought.
            if (!o.price) continue;
            ++paid;
            if (o.label == "Pedir ao Stefano um desenho da cidade") {
                EXPECT_EQ(o.earlierMark, "Pedir ao Estêvão um desenho da cidade");
                ++withMark;
            } else if (o.label.find("Stefano") == std::string::npos &&
                       o.label.find("Nicolas") == std::string::npos &&
                       o.label.find("Simon") == std::string::npos &&
                       o.label.find("Oliver") == std::string::npos &&
                       o.label.find("Emma") == std::string::npos) {
                // Only options that mention none of the five names are held to an empty mark. One
                // that mentions a name, but is not the label above, is left unchecked.
                EXPECT_EQ(o.earlierMark, "") << o.label;
            }
        }
    EXPECT_EQ(withMark, 1);
    // More than one paid option must exist, so the marked one is not the only one the loop has
    // looked at.
    EXPECT_GT(paid, 1);
    // The template keeps the mark through its file.
    std::string error;
    auto again = ChapterTemplate::FromJson(c.result.ToJson(), error);
    ASSERT_TRUE(again) << error;
    int kept = 0;
    for (const TemplatePassage& p : again->passages)
        for (const TemplateOption& o : p.options)
            kept += o.earlierMark == "Pedir ao Estêvão um desenho da cidade";
    EXPECT_EQ(kept, 1);
}

}  // namespace

namespace {

TEST_F(TemplateTest, EarlierLabelsOfRewordedPaidOptions) {
    sb::testing::ScratchFolder data;
    data.Write("fr/CHAPTER1.txt",
               ":: Start\nEmma: Which?\n\n[[Une chanson pour moi {2}|End]]\n[[Rien|End]]\n\n"
               ":: End\nNarrator: Fin.\n");
    // The outer key is the chapter number, the inner key the present label without its price, and
    // the value the earlier label. "Rien" is free and "Absent" is no option, so neither can take a
    // mark.
    data.Write(
        "fr/earlier_labels.json",
        R"({"1": {"Une chanson pour moi": "Une chanson pour toi", "Rien": "x", "Absent": "y"},
                   "2": {"Ailleurs": "z"}})");
    ImportedChapter c = import(data.str(), 1, "fr");
    ASSERT_FALSE(c.hasErrors());
    const TemplatePassage& start = passage(c.result, "Start");
    EXPECT_EQ(start.options[0].earlierMark, "Une chanson pour toi");
    EXPECT_EQ(start.options[1].earlierMark, "");  // a free option has no purchase to keep
    // The last argument asks for warnings: an entry that fits no paid option is reported but does
    // not stop the chapter.
    EXPECT_TRUE(has(c, "", "earlier label for \"Absent\", which is no paid option", false));
    EXPECT_TRUE(has(c, "", "earlier label for \"Rien\", which is no paid option", false));
    // The second write replaces the good file. A labels file that cannot be parsed is an error,
    // unlike a single entry that fits nothing.
    data.Write("fr/earlier_labels.json", "{not json");
    EXPECT_TRUE(has(import(data.str(), 1, "fr"), "", "earlier_labels.json is not readable"));
}

}  // namespace

// Each way out of Door sits in a hook with a condition: the outer bracket belongs to the hook, the
// inner pair to the link. The import does not work out that one of the two conditions must hold,
// so both links count as possible and Door counts as a passage that may end.
TEST(TemplateStoryFormat, LinksBehindAConditionArePossibleAndAPassageOfThemMayEnd) {
    sb::testing::ScratchFolder data;
    data.Write("en/CHAPTER1.txt",
               ":: StoryData\n{\"format\": \"Harlowe\", \"start\": \"Start\"}\n\n"
               ":: Start\n(set: $key to (either: true, false))A hall.\n[[Door]]\n\n"
               ":: Door\nA door.(if: $key)[[[Open it->Vault]]](unless: $key)[[[Leave->Out]]]\n\n"
               ":: Vault\nGold.\n\n:: Out\nRain.\n");
    FolderResources content{STAGEBOOK_CONTENT_DIR};
    ImportedChapter c = ImportStoryChapter(content, "en", data.str(), 1);
    std::string all;
    for (const StoryProblem& p : c.problems) all += p.passage + ": " + p.message + "\n";
    ASSERT_FALSE(c.hasErrors()) << all;
    // The pointer leads into the passages of c, so c must stay unchanged while door is used.
    const TemplatePassage* door = nullptr;
    for (const auto& p : c.result.passages)
        if (p.name == "Door") door = &p;
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->next, (std::vector<std::string>{"Vault", "Out"}));
    // possibleNext has one entry for each entry of next, here both true because both links depend
    // on $key.
    EXPECT_EQ(door->possibleNext, (std::vector<bool>{true, true}));
    EXPECT_TRUE(door->mayEnd);
    EXPECT_NE(all.find("1 possible ending, where every way on stands behind a condition: Door"),
              std::string::npos)
        << all;
    // The marks survive the stored template.
    std::string error;
    auto back = ChapterTemplate::FromJson(c.result.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->ToJson(), c.result.ToJson());
    EXPECT_EQ(back->format, "Harlowe");
}
