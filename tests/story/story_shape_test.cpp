// The bundled story's shape, read the way import and check read it: its figures are pinned
// here, so a chapter that gains or loses a choice, a price or a scene change shows up, and
// every language must have the shape of the English one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/static_state.h"
#include "platform/storage/files.h"
#include "platform/storage/folder_resources.h"
#include "platform/text/json_reader.h"
#include "story/chapter_shape.h"
#include "story/story_formats.h"
#include "story/story_import.h"
#include "support/scratch_folder.h"

namespace sb {
namespace {

const char* kLanguages[] = {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"};

struct Figures {
    int chapter, passages, choices, paidOptions, locationChanges, changeRooms;
    std::uint64_t routes;
    int shortest, longest, gemsAll, gemsCheapest, gemsDearest;
};

// What `stagebook explore` reports for the English story.
const Figures kBundled[] = {
    {1, 79, 4, 1, 7, 1, 36, 62, 66, 2, 0, 2},   {2, 78, 5, 1, 4, 0, 32, 63, 67, 2, 0, 2},
    {3, 78, 5, 1, 7, 0, 48, 60, 66, 3, 0, 3},   {4, 76, 5, 1, 8, 0, 48, 59, 62, 2, 0, 2},
    {5, 79, 4, 1, 4, 0, 12, 62, 64, 2, 0, 2},   {6, 79, 5, 2, 6, 1, 16, 52, 55, 5, 0, 3},
    {7, 77, 4, 1, 3, 0, 24, 57, 60, 2, 0, 2},   {8, 78, 4, 1, 4, 0, 24, 51, 64, 2, 0, 2},
    {9, 78, 4, 2, 4, 1, 24, 61, 66, 6, 0, 3},   {10, 79, 5, 1, 5, 0, 48, 63, 68, 2, 0, 2},
    {11, 78, 6, 2, 4, 1, 48, 58, 60, 4, 0, 2},  {12, 79, 4, 1, 6, 0, 36, 65, 68, 1, 0, 1},
    {13, 80, 4, 1, 3, 0, 16, 71, 72, 2, 0, 2},  {14, 73, 6, 2, 6, 0, 16, 38, 42, 6, 0, 3},
};

class StoryShape : public ::testing::Test {
  protected:
    void SetUp() override { StaticState::ResetAll(); }
    ImportedChapter read(const std::string& code, int chapter, const std::string& data = kStories) {
        return ImportStoryChapter(content, code, data, chapter);
    }
    static inline const std::string kStories = std::string(STAGEBOOK_CONTENT_DIR) + "/stories";
    FolderResources content{STAGEBOOK_CONTENT_DIR};
};

TEST_F(StoryShape, BundledChaptersKeepTheirShapeInEveryLanguage) {
    std::vector<const ChapterTemplate*> english;
    std::vector<ImportedChapter> kept;
    kept.reserve(14);
    for (const Figures& f : kBundled) {
        for (const char* code : kLanguages) {
            SCOPED_TRACE(std::string(code) + " chapter " + std::to_string(f.chapter));
            ImportedChapter c = read(code, f.chapter);
            ASSERT_FALSE(c.missing);
            ASSERT_FALSE(c.hasErrors());
            ChapterShape s = AnalyseChapter(c.result);
            EXPECT_EQ(s.passages, f.passages);
            EXPECT_EQ(s.reachable, f.passages) << "every bundled passage can be reached";
            EXPECT_EQ(s.choices, f.choices);
            EXPECT_EQ(s.paidOptions, f.paidOptions);
            EXPECT_EQ(s.locationChanges, f.locationChanges);
            EXPECT_EQ(s.changeRooms, f.changeRooms);
            EXPECT_EQ(s.routes, f.routes);
            EXPECT_FALSE(s.loops);
            EXPECT_FALSE(s.cut);
            EXPECT_EQ(s.shortestRoute, f.shortest);
            EXPECT_EQ(s.longestRoute, f.longest);
            EXPECT_EQ(s.gemsAllOptions, f.gemsAll);
            EXPECT_EQ(s.gemsCheapestRoute, f.gemsCheapest);
            EXPECT_EQ(s.gemsDearestRoute, f.gemsDearest);
            ASSERT_TRUE(s.readingFramesMin && s.readingFramesMax);
            EXPECT_LE(*s.readingFramesMin, *s.readingFramesMax);
            // A few minutes of reading: a chapter of this story is one sitting.
            EXPECT_GE(FramesToSeconds(*s.readingFramesMin), 90);
            EXPECT_LE(FramesToSeconds(*s.readingFramesMax), 360);
            if (std::string(code) == "en") kept.push_back(std::move(c));
        }
    }
    for (const ImportedChapter& c : kept) english.push_back(&c.result);
    // No paid label comes back in another chapter, so the story's price is the chapters' sum.
    EXPECT_EQ(GemsForAllOptions(english), 41);
}

// Check warns of passages the start cannot reach and fails on passages that cannot end;
// explore must see the same passages, on what every reader makes of a document.
TEST_F(StoryShape, ExploreAgreesWithCheckOnReachability) {
    sb::testing::ScratchFolder data;
    data.Write("en/CHAPTER1.txt", R"(:: Start
Emma: (smile) Where now?

[[Home|CHAPTEREND]]
[[The cave|Cave]]

:: Cave
Narrator: It is dark.

[[Deeper]]

:: Deeper
Narrator: Darker still.

[[Cave]]

:: Island
Narrator: Nobody comes here.

[[Shore]]

:: Shore
Narrator: The sea.

[[CHAPTEREND]]

:: CHAPTEREND
Narrator: The end.

[[Epilogue]]

:: Epilogue
Narrator: Nobody reads this: the chapter closes at its end.

[[CHAPTEREND]]
)");
    auto checkSays = [](const ImportedChapter& c, const std::string& passage, const std::string& what) {
        for (const StoryProblem& p : c.problems)
            if (p.passage == passage && p.message.find(what) != std::string::npos) return true;
        return false;
    };
    struct Source {
        std::string data, code;
        int chapter;
    } sources[] = {{data.str(), "en", 1},
                   {kStories, "en", 1},
                   {kStories, "ar", 7},
                   {std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures/public", "en", 1}};
    for (const Source& src : sources) {
        SCOPED_TRACE(src.data + " " + src.code);
        ImportedChapter c = read(src.code, src.chapter, src.data);
        ASSERT_FALSE(c.result.passages.empty());
        ChapterShape s = AnalyseChapter(c.result);
        // check names the passages where the way to the end is lost, once per chapter: the
        // first one heads the message, the others follow in "(nor from 'A', 'B')".
        std::set<std::string> lost;
        for (const StoryProblem& p : c.problems) {
            if (p.message.find("can never reach its end") == std::string::npos) continue;
            lost.insert(p.passage);
            for (std::size_t q = p.message.find('\''); q != std::string::npos;) {
                std::size_t e = p.message.find('\'', q + 1);
                if (e == std::string::npos) break;
                lost.insert(p.message.substr(q + 1, e - q - 1));
                q = p.message.find('\'', e + 1);
            }
        }
        bool anyLost = false;
        for (std::size_t i = 0; i < c.result.passages.size(); ++i) {
            const std::string& name = c.result.passages[i].name;
            EXPECT_EQ(!s.reached[i], checkSays(c, name, "cannot be reached")) << name;
            if (lost.count(name)) {
                EXPECT_TRUE(s.reached[i] && !s.canEnd[i]) << name;
            }
            anyLost = anyLost || (s.reached[i] && !s.canEnd[i]);
        }
        EXPECT_EQ(anyLost, !lost.empty());
    }
    ChapterShape fixture = AnalyseChapter(read("en", 1, data.str()).result);
    EXPECT_EQ(fixture.reachable, 4) << "Island, Shore and Epilogue are out of reach";
    EXPECT_EQ(fixture.routes, 1u);
    EXPECT_TRUE(fixture.loops);
}

// Published HTML of a document in the JSON passage form, as Twine publishes it.
std::string publishedHtml(const std::string& json) {
    auto escape = [](const std::string& t) {
        std::string out;
        for (char c : t) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
        return out;
    };
    JsonDocument doc = JsonDocument::Parse(json);
    std::string html = "<html><body><tw-storydata name=\"Story\" startnode=\"1\">\n";
    int pid = 0;
    for (JsonValue p : doc.Root()["passages"].Elements()) {
        std::string tags;
        for (JsonValue t : p["tags"].Elements()) tags += (tags.empty() ? "" : " ") + t.Text();
        html += "<tw-passagedata pid=\"" + std::to_string(++pid) + "\" name=\"" + escape(p["name"].Text()) +
                "\" tags=\"" + escape(tags) + "\">" + escape(p["text"].Text()) + "</tw-passagedata>\n";
    }
    return html + "</tw-storydata></body></html>";
}

// Explore reads what import reads: one chapter written as Twee, as JSON passages and as
// published HTML has one shape.
TEST_F(StoryShape, EveryAcceptedFormatGivesTheSameShape) {
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        auto twee = Files::ReadFile(kStories + "/" + code + "/CHAPTER1.txt");
        ASSERT_TRUE(twee);
        std::string error;
        auto json = ToPassageJson(*twee, error);
        ASSERT_TRUE(json) << error;
        sb::testing::ScratchFolder asJson, asHtml;
        asJson.Write(std::string(code) + "/CHAPTER1.txt", *json);
        asHtml.Write(std::string(code) + "/CHAPTER1.txt", publishedHtml(*json));
        ChapterShape expected = AnalyseChapter(read(code, 1).result);
        for (const std::string& data : {asJson.str(), asHtml.str()}) {
            ImportedChapter c = read(code, 1, data);
            ASSERT_FALSE(c.hasErrors()) << data;
            ChapterShape s = AnalyseChapter(c.result);
            EXPECT_EQ(s.passages, expected.passages);
            EXPECT_EQ(s.reached, expected.reached);
            EXPECT_EQ(s.canEnd, expected.canEnd);
            EXPECT_EQ(s.routes, expected.routes);
            EXPECT_EQ(s.shortestRoute, expected.shortestRoute);
            EXPECT_EQ(s.longestRoute, expected.longestRoute);
            EXPECT_EQ(s.readingFramesMin, expected.readingFramesMin);
            EXPECT_EQ(s.readingFramesMax, expected.readingFramesMax);
            EXPECT_EQ(s.gemsAllOptions, expected.gemsAllOptions);
            EXPECT_EQ(s.gemsDearestRoute, expected.gemsDearestRoute);
        }
    }
}

}  // namespace
}  // namespace sb
