// The story document parser: speaker, emotion, body, links, tags and the start passage.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/text/json_writer.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/json_parser_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

// Feeds small story documents to the parser component and checks the fields it leaves on each
// passage node. A document goes into a static field of the parser, GetPassages reads it and hangs
// the nodes under a chapter node, and the tests look at the nodes or at that chapter. Static state
// is cleared before the component is created. Several tests pin down stages: when one stage fails,
// what earlier stages stored stays, and what happens next depends on which one failed.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticState::ResetAll();
        parser = engine.CreateObject("Importer")->AddComponent<JsonParserScript>();
    }
    // Parses a document and returns its nodes.
    std::vector<PassagScript*> parse(const std::string& json) {
        // The parser takes its input from this static field, so it must be set before GetPassages
        // runs.
        JsonParserScript::_data = JsonDocument::Parse(json);
        // The parent is fetched for each document, before the nodes that go under it are made. A
        // document parsed later in the same test must not find the earlier nodes there.
        parser->parent = parser->passageParent();
        parser->GetPassages();
        // The list must hold only the nodes of this document, since a test may parse several in
        // turn and take element 0 each time.
        return parser->nodes();
    }
    // One passage with the given text, one link named `link` and the given tags.
    PassagScript* one(const std::string& text, const std::string& link = "Go",
                      std::vector<std::string> tags = {}) {
        // Writing through JsonWriter escapes quotes and line breaks in the text, so a test can
        // pass raw story text.
        JsonWriter w;
        w.BeginObject().Key("passages").BeginArray().BeginObject();
        w.Key("name").String("P").Key("text").String(text);
        w.Key("tags").BeginArray();
        for (auto& t : tags) w.String(t);
        w.EndArray();
        w.Key("links").BeginArray();
        // An empty link name leaves the links list present but empty. The name is independent of
        // any link markup in the text, so text and list may differ on purpose.
        if (!link.empty()) w.BeginObject().Key("name").String(link).EndObject();
        w.EndArray().EndObject().EndArray().EndObject();
        auto nodes = parse(w.str());
        return nodes.empty() ? nullptr : nodes[0];
    }
    Engine engine;
    JsonParserScript* parser = nullptr;
};

struct TextCase {
    const char* text;
    const char* charName;
    const char* emotion;
    const char* body;
};

// The emotion word is mapped, not copied: "smile" and "excited" give HAPPY, "shy" gives SAD. No
// parentheses before link markup give NORMAL, while empty ones give an empty emotion. Letter case
// and spaces around the word do not matter.
TEST_F(ParserTest, SpeakerEmotionAndBody) {
    const TextCase cases[] = {
        {"Emma: (smile) Hi!\n\n[[Go]]", "Emma", "HAPPY", "Hi!"},
        {"Narrator: It rains.\n[[Next]]", "Narrator", "NORMAL", "It rains."},
        // Without link markup the emotion is not read and stays in the body.
        {"Emma: (sad) Bye.", "Emma", "", "(sad) Bye."},
        // Markup at the very start is not cut either.
        {"\n[[Go]]", "", "", "[[Go]]"},
        // A passage of links alone, as Twine writes one, shows no text: no raw brackets.
        {"[[Go]]", "", "NORMAL", ""},
        {"[[Left]]\n[[Right->Far right]]\n\n[[Back|Start]] [[Stay]]", "", "NORMAL", ""},
        // Text after a link is text: the whole passage is shown as it stands.
        {"[[Go]] now", "", "", "[[Go]] now"},
        // A colon at position 0 is no speaker.
        {":(HAPPY) text\n\n[[Go]]", "", "HAPPY", ": text"},
        {"Time: noon\n\n[[Go]]", "Time", "NORMAL", "noon"},
        {"Emma: () Hm.\n\n[[Go]]", "Emma", "", "Hm."},
        {"Nick: (Absent-minded) Huh?\n\n[[Go]]", "Nick", "THINKING", "Huh?"},
        {"Nick: (  excited ) Yes!\n\n[[Go]]", "Nick", "HAPPY", "Yes!"},
        {"Nick: (surprised) Oh.\n\n[[Go]]", "Nick", "SURPRISED", "Oh."},
        {"Nick: (scared1) Oh.\n\n[[Go]]", "Nick", "THINKING", "Oh."},
        {"Emma: (shy) Ты кто?\n\n[[Go]]", "Emma", "SAD", "Ты кто?"},
    };
    for (const TextCase& c : cases) {
        PassagScript* n = one(c.text);
        // Stops here on a null node, since the lines below read its fields.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->charName, c.charName) << c.text;
        EXPECT_EQ(n->emotion, c.emotion) << c.text;
        EXPECT_EQ(n->text, c.body) << c.text;
    }
}

TEST_F(ParserTest, ParenthesisMissingOrReversedEndsTheTextStageKeepingTheSpeaker) {
    for (const char* text : {"Emma: (sad Bye\n\n[[Go]]", "Emma: )sad( Bye\n\n[[Go]]"}) {
        PassagScript* n = one(text);
        EXPECT_EQ(n->charName, "Emma") << text;
        EXPECT_EQ(n->text, "") << text;
        // The document does list the link "Go", so an empty list shows that the link stage was
        // never reached.
        EXPECT_TRUE(n->links.empty()) << "links come after the failure: " << text;
    }
}

// The name is split at its first bar and the right side is kept: "a|b|c" gives "b|c". A bar at
// position 0 does not split, so "|Yes" stays whole.
TEST_F(ParserTest, LinkNamesFollowTheBarRule) {
    EXPECT_EQ(one("A: x\n\n[[y]]", "Say yes|Yes")->links, std::vector<std::string>{"Yes"});
    EXPECT_EQ(one("A: x\n\n[[y]]", "|Yes")->links, std::vector<std::string>{"|Yes"});
    EXPECT_EQ(one("A: x\n\n[[y]]", "a|b|c")->links, std::vector<std::string>{"b|c"});
    EXPECT_TRUE(one("A: x\n\n[[y]]", "")->links.empty());
}

TEST_F(ParserTest, NoLinkMarkupLogsTheNodeName) {
    // The capture must exist before the parse, or the lines written during it would be missed.
    LogCapture log;
    one("Emma: the end");
    EXPECT_TRUE(log.Contains("P"));
    // A passage without link markup does not stop the parse: its closing line is still logged.
    EXPECT_TRUE(log.Contains("doneParsing 1"));
}

TEST_F(ParserTest, TagsSetTheirFieldsAndTheLastOneWins) {
    PassagScript* n = one("BOSTON - Emma-Chris-\n\n[[Go]]", "Go", {"change", "ChangeRoom"});
    EXPECT_TRUE(n->isChangeScene);
    EXPECT_TRUE(n->isChangeRoom);
    // The stage line is cut at its dashes, trimmed and put in upper case. The dash at the end adds
    // no empty entry, whereas an empty piece between two dashes is kept, as the next check shows.
    EXPECT_EQ(n->itemsToActivate, (std::vector<std::string>{"BOSTON", "EMMA", "CHRIS"}));
    EXPECT_EQ(one("A - - B\n[[Go]]", "Go", {"CHANGE"})->itemsToActivate,
              (std::vector<std::string>{"A", "", "B"}));
    // DEFAULTCLOTHES stands last, so its -1 is what remains after both tags are read.
    EXPECT_EQ(one("x\n\n[[Go]]", "Go", {"DRESS1", "DEFAULTCLOTHES"})->isChangeCharsDefaultClothes, -1);
    EXPECT_EQ(one("x\n\n[[Go]]", "Go", {"CHANGECHARSCLOTHESBALL"})->isChangeCharsDefaultClothes, 1);
    // These tags leave the three fields at their defaults: false, false and 0.
    PassagScript* quiet = one("x\n\n[[Go]]", "Go", {"SMS", "call", "THINKING", "SUSPENSESTART"});
    EXPECT_FALSE(quiet->isChangeScene);
    EXPECT_FALSE(quiet->isChangeRoom);
    EXPECT_EQ(quiet->isChangeCharsDefaultClothes, 0);
}

// The tags are read in list order. CHANGE needs a line break to find the end of the stage line,
// and "BOSTON" has none, so reading stops between the first tag and the third.
TEST_F(ParserTest, ChangeTagOnAOneLineTextEndsTheTagStageOnly) {
    PassagScript* n = one("BOSTON", "", {"CHANGEROOM", "CHANGE", "DEFAULTCLOTHES"});
    EXPECT_TRUE(n->isChangeRoom) << "tags before the failure stay";
    EXPECT_FALSE(n->isChangeScene);
    EXPECT_EQ(n->isChangeCharsDefaultClothes, 0) << "tags after it are not read";
}

TEST_F(ParserTest, StartPassageInAnyCaseAndAllNodesInactive) {
    auto nodes = parse(R"({"passages": [
        {"name": "Intro", "tags": [], "text": "A: a\n\n[[start]]", "links": [{"name": "start"}]},
        {"name": "start", "tags": [], "text": "A: b\n\n[[x]]", "links": [{"name": "x"}]}]})");
    ASSERT_EQ(nodes.size(), 2u);
    auto* chapter = parser->parent->GetComponent<ChapterScript>();
    // The passage found is the second one, in lower case, so neither its position nor its letter
    // case decides.
    EXPECT_EQ(chapter->firstPassage, nodes[1]->gameObject());
    for (auto* n : nodes) EXPECT_FALSE(n->gameObject()->activeSelf());
}

TEST_F(ParserTest, MissingPieces) {
    // A passage without tags, text or links still becomes a node.
    auto nodes = parse(R"({"passages": [{"name": "Bare"}, {"name": "NoLinks", "text": "A: (happy) hi\n\n[[x]]"}]})");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->gameObject()->name(), "Bare");
    EXPECT_EQ(nodes[1]->text, "hi");
    EXPECT_EQ(nodes[1]->emotion, "HAPPY");

    // A passage without a name stops the parse: the nodes made so far stay, active, and
    // no start passage is set.
    EXPECT_THROW(parse(R"({"passages": [{"name": "Start", "text": "x"}, {"text": "y"}]})"), JsonError);
    // One child only: the passage before the nameless one was made, and the two nodes of the
    // earlier parse are not under this parent.
    EXPECT_EQ(parser->parent->childCount(), 1u);
    EXPECT_TRUE(parser->parent->GetChild(0)->activeSelf());
    // The start is set only once all passages have been read, so a parse that breaks off leaves it
    // null even though a passage named Start was already made.
    EXPECT_EQ(parser->parent->GetComponent<ChapterScript>()->firstPassage, nullptr);
    EXPECT_THROW(parse(R"({"chapters": []})"), JsonError);
}

TEST_F(ParserTest, ArabicSpeakersAndBodiesAreShaped) {
    // The switch is static and would shape the text of later tests too, were it not reset in
    // SetUp.
    JsonParserScript::isArabic = true;
    PassagScript* n = one("مرحبا: (happy) مرحبا\n\n[[Go]]");
    // The same five letters in their joined forms and in display order: the final alef, last in
    // the input, comes first here, and the initial meem comes last.
    const std::string shaped = "\uFE8E\uFE92\uFEA3\uFEAE\uFEE3";
    EXPECT_EQ(n->charName, shaped);
    EXPECT_EQ(n->text, shaped);
    // The emotion is matched as a plain word and must not go through the shaping.
    EXPECT_EQ(n->emotion, "HAPPY");
}

}  // namespace
