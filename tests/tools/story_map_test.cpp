// The story map: what each passage and option is drawn as, text that must read right in
// every script, and the drawing itself written as SVG and PNG.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/text/arabic_shaper.h"
#include "story/story_import.h"
#include "support/scratch_folder.h"
#include "tools/story_map.h"

namespace sb {
namespace {

const DrawingNode* node(const GraphDrawing& d, const std::string& id) {
    for (const DrawingNode& n : d.nodes)
        if (n.id == id) return &n;
    return nullptr;
}

// The last value given to an attribute, as the layout reads it.
std::string attribute(const DrawingAttributes& list, const std::string& name) {
    std::string value;
    for (const auto& [k, v] : list)
        if (k == name) value = v;
    return value;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ChapterTemplate sampleChapter() {
    ChapterTemplate t;
    t.name = "enChapter1";
    t.title = "Fish & Chips";
    t.firstPassage = "Start";
    TemplatePassage scene;
    scene.name = "Start";
    scene.kind = PassageKind::SceneChange;
    scene.itemsToActivate = {"BOSTON", "EMMA", "CHRIS"};
    scene.next = {"Ask"};
    TemplatePassage ask;
    ask.name = "Ask";
    ask.kind = PassageKind::Branch;
    ask.charName = "Emma";
    ask.text = "Which <one>?";
    ask.next = {"Room", "Room", "Cave"};
    ask.options = {{"Wear the gown", 3, "Room"}, {"Jeans", std::nullopt, "Room"}, {"Hide", std::nullopt, "Cave"}};
    TemplatePassage room;
    room.name = "Room";
    room.kind = PassageKind::ChangeRoom;
    room.next = {"CHAPTEREND"};
    TemplatePassage cave;
    cave.name = "Cave";
    cave.next = {"Cave"};
    TemplatePassage island;
    island.name = "Island";
    island.next = {"CHAPTEREND"};
    TemplatePassage finish;
    finish.name = "CHAPTEREND";
    finish.kind = PassageKind::End;
    t.passages = {scene, ask, room, cave, island, finish};
    return t;
}

TEST(StoryMap, EachKindOfPassageAndOptionIsDrawnForWhatItIs) {
    ChapterTemplate t = sampleChapter();
    GraphDrawing d = BuildStoryMap(t, AnalyseChapter(t));
    EXPECT_NE(d.label.find("Fish &amp; Chips"), std::string::npos);

    const DrawingNode* scene = node(d, "Start");
    ASSERT_TRUE(scene);
    EXPECT_EQ(attribute(scene->attributes, "shape"), "box3d");
    EXPECT_NE(scene->label.find("<B>BOSTON</B>"), std::string::npos);
    EXPECT_NE(scene->label.find("EMMA · CHRIS"), std::string::npos);
    EXPECT_NE(node(d, "Ask")->label.find("Which &lt;one&gt;?"), std::string::npos) << "markup is escaped";
    EXPECT_NE(node(d, "Room")->label.find("change room"), std::string::npos);
    EXPECT_EQ(attribute(node(d, "CHAPTEREND")->attributes, "peripheries"), "2");

    EXPECT_EQ(attribute(node(d, "Island")->attributes, "style"), "rounded,filled,dashed") << "unreachable";
    EXPECT_NE(attribute(node(d, "Island")->attributes, "color"), "#d62828") << "it can still end";
    EXPECT_EQ(attribute(node(d, "Cave")->attributes, "color"), "#d62828") << "a dead end";
    EXPECT_EQ(attribute(node(d, "Ask")->attributes, "color"), "");

    // The start marker leads to the first passage; the options to their targets.
    ASSERT_FALSE(d.edges.empty());
    EXPECT_EQ(d.edges[0].to, "Start");
    int paid = 0, options = 0;
    for (const DrawingEdge& e : d.edges) {
        if (e.from != "Ask") continue;
        ++options;
        if (e.label.find("◆ 3") != std::string::npos) {
            ++paid;
            EXPECT_NE(e.label.find("Wear the gown"), std::string::npos);
            EXPECT_EQ(attribute(e.attributes, "color"), "#c9970c");
        }
    }
    EXPECT_EQ(options, 3) << "two options to one passage are two edges";
    EXPECT_EQ(paid, 1);
}

TEST(StoryMap, ExcerptsCutAtAWordAndShapedTextKeepsItsDisplayOrder) {
    EXPECT_EQ(Excerpt("Short.", 44), "Short.");
    EXPECT_EQ(Excerpt("Line one\nline two", 44), "Line one line two");
    EXPECT_EQ(Excerpt("The harbour shines and the towers catch the sun", 20), "The harbour shines…");
    EXPECT_EQ(Excerpt("Привет, как дела у тебя сегодня", 12), "Привет, как…") << "characters, not bytes";

    // Shaped Arabic is stored in display order: its first words are at the right end, so
    // the cut is made on the left.
    const std::string shaped = ArabicFixer::Fix("مرحبا بك في بوسطن الجميلة جدا", true);
    ASSERT_TRUE(IsDisplayOrder(shaped));
    std::string cut = Excerpt(shaped, 12);
    EXPECT_EQ(cut.rfind("…", 0), 0u) << cut;
    const std::string firstWord = ArabicFixer::Fix("مرحبا", true);
    EXPECT_EQ(cut.substr(cut.size() - firstWord.size()), firstWord);
    EXPECT_FALSE(IsDisplayOrder("مرحبا")) << "logical Arabic, as option labels are kept";
}

TEST(StoryMap, ShapedTextIsDrawnAsStoredAndLogicalTextIsLeftToTheLayout) {
    ChapterTemplate t = sampleChapter();
    t.passages[1].charName = ArabicFixer::Fix("إيما", true);
    t.passages[1].options[1].label = "جينز";
    GraphDrawing d = BuildStoryMap(t, AnalyseChapter(t));
    EXPECT_NE(node(d, "Ask")->label.find("\u202D" + t.passages[1].charName + "\u202C"), std::string::npos);
    for (const DrawingEdge& e : d.edges) {
        if (e.label.find("جينز") != std::string::npos) {
            EXPECT_EQ(e.label.find("\u202D"), std::string::npos);
        }
    }
}

TEST(StoryMap, DrawsSvgAndPngFiles) {
    sb::testing::ScratchFolder out;
    ChapterTemplate t = sampleChapter();
    GraphDrawing d = BuildStoryMap(t, AnalyseChapter(t));
    std::string error;
    ASSERT_TRUE(DrawGraph(d, DrawingFormat::Svg, (out.path() / "m.svg").string(), error)) << error;
    const std::string svg = slurp(out.path() / "m.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find(">Wear the gown<"), std::string::npos) << "text stays text in SVG";
    ASSERT_TRUE(DrawGraph(d, DrawingFormat::Png, (out.path() / "m.png").string(), error)) << error;
    EXPECT_EQ(slurp(out.path() / "m.png").substr(0, 8), "\x89PNG\r\n\x1a\n");

    EXPECT_FALSE(DrawGraph(d, DrawingFormat::Png, (out.path() / "no/such/folder/m.png").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(DrawingFormatOf("a/Map.SVG"), DrawingFormat::Svg);
    EXPECT_EQ(DrawingFormatOf("map.png"), DrawingFormat::Png);
    EXPECT_EQ(DrawingFormatOf("map.pdf"), std::nullopt);
    EXPECT_EQ(DrawingFormatOf("map"), std::nullopt);
}

}  // namespace
}  // namespace sb
