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
    ask.options = {{"Wear the gown", 3, "Room"},
                   {"Jeans", std::nullopt, "Room"},
                   {"Hide", std::nullopt, "Cave"}};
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
    EXPECT_NE(node(d, "Ask")->label.find("Which &lt;one&gt;?"), std::string::npos)
        << "markup is escaped";
    EXPECT_NE(node(d, "Room")->label.find("change room"), std::string::npos);
    EXPECT_EQ(attribute(node(d, "CHAPTEREND")->attributes, "peripheries"), "2");

    EXPECT_EQ(attribute(node(d, "Island")->attributes, "style"), "rounded,filled,dashed")
        << "unreachable";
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
    EXPECT_EQ(Excerpt("The harbour shines and the towers catch the sun", 20),
              "The harbour shines…");
    EXPECT_EQ(Excerpt("Привет, как дела у тебя сегодня", 12), "Привет, как…")
        << "characters, not bytes";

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
    EXPECT_NE(node(d, "Ask")->label.find("\u202D" + t.passages[1].charName + "\u202C"),
              std::string::npos);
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

    EXPECT_FALSE(
        DrawGraph(d, DrawingFormat::Png, (out.path() / "no/such/folder/m.png").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(DrawingFormatOf("a/Map.SVG"), DrawingFormat::Svg);
    EXPECT_EQ(DrawingFormatOf("map.png"), DrawingFormat::Png);
    EXPECT_EQ(DrawingFormatOf("map.pdf"), std::nullopt);
    EXPECT_EQ(DrawingFormatOf("map"), std::nullopt);
}

// A chain of `n` passages, and `loose` more that nothing links to.
ChapterTemplate chain(std::size_t n, std::size_t loose) {
    ChapterTemplate t;
    t.name = "enChapter1";
    t.firstPassage = "P0";
    for (std::size_t i = 0; i < n; ++i) {
        TemplatePassage p;
        p.name = "P" + std::to_string(i);
        p.charName = "Narrator";
        p.text = "Passage " + std::to_string(i) + " of the chain goes on.";
        if (i + 1 < n)
            p.next = {"P" + std::to_string(i + 1)};
        else
            p.kind = PassageKind::End;
        t.passages.push_back(p);
    }
    for (std::size_t i = 0; i < loose; ++i) {
        TemplatePassage p;
        p.name = "Loose" + std::to_string(i);
        p.kind = PassageKind::End;
        t.passages.push_back(p);
    }
    return t;
}

TEST(StoryMap, BoxesKeepToTheirSizeAndLoosePassagesStandInRowsThatWrap) {
    ChapterTemplate t = sampleChapter();
    t.passages[1].name = "A passage name that runs on and on as a whole paragraph would";
    t.passages[1].charName = "Somebody whose name is far too long for a speaker's tag";
    t.passages[0].next = {t.passages[1].name};
    const GraphDrawing d = BuildStoryMap(t, AnalyseChapter(t));
    const DrawingNode* ask = node(d, t.passages[1].name);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->label.find("a whole paragraph would"), std::string::npos) << ask->label;
    EXPECT_NE(ask->label.find("\u2026"), std::string::npos) << ask->label;
    EXPECT_EQ(ask->label.find("for a speaker"), std::string::npos) << ask->label;

    // A small map: the layout library places it, and invisible edges stack the loose rows.
    const ChapterTemplate small = chain(5, 20);
    const GraphDrawing few = BuildStoryMap(small, AnalyseChapter(small));
    std::size_t stacking = 0;
    for (const DrawingEdge& e : few.edges) stacking += attribute(e.attributes, "style") == "invis";
    EXPECT_EQ(stacking, 20u - 8u) << "each loose passage under the one a row above it";
    for (const DrawingNode& n : few.nodes) EXPECT_FALSE(n.position) << n.id;
}

TEST(StoryMap, ABigMapIsLaidOutInRowsByItsWaysAndItsLoosePassagesBelow) {
    const ChapterTemplate big = chain(3000, 20);
    const GraphDrawing d = BuildStoryMap(big, AnalyseChapter(big));
    for (const DrawingNode& n : d.nodes) ASSERT_TRUE(n.position) << n.id;
    // Each passage of the chain a row below the one before it, the start above the first.
    EXPECT_GT(node(d, "start")->position->second, node(d, "P0")->position->second);
    EXPECT_GT(node(d, "P0")->position->second, node(d, "P1")->position->second);
    EXPECT_GT(node(d, "P1")->position->second, node(d, "P2999")->position->second);
    // The loose passages: rows of eight under everything else.
    const auto first = *node(d, "Loose0")->position, ninth = *node(d, "Loose8")->position;
    EXPECT_LT(first.second, node(d, "P2999")->position->second);
    EXPECT_EQ(first.first, ninth.first);
    EXPECT_LT(ninth.second, first.second);
    EXPECT_EQ(node(d, "Loose7")->position->second, first.second);
    // Drawn as SVG where the places are given.
    sb::testing::ScratchFolder out;
    std::string error;
    ASSERT_TRUE(DrawGraph(d, DrawingFormat::Svg, (out.path() / "big.svg").string(), error))
        << error;
    EXPECT_NE(slurp(out.path() / "big.svg").find(">P2999<"), std::string::npos);
    EXPECT_FALSE(DrawGraph(d, DrawingFormat::Png, (out.path() / "big.png").string(), error));
    EXPECT_NE(error.find("draw it as SVG"), std::string::npos) << error;
}

}  // namespace
}  // namespace sb
