// Every language tells the bundled story with the same passages, links, tags, stage items
// and prices as English, so a reader can switch languages between chapters, or continue a
// saved chapter in another language, without losing the thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>

#include "platform/storage/files.h"
#include "platform/text/json_reader.h"
#include "story/story_formats.h"

using namespace sb;

namespace {

// What must be equal in every language. Names, tags, targets and prices are kept, but spoken text
// is not.
struct Shape {
    std::string name;
    std::vector<std::string> tags;
    std::string stageLine;  // a scene change's first line
    std::vector<std::string> targets;
    std::vector<std::string> prices;  // the price marker of each link, "" for none
};

// Converts the file to passage JSON, whatever form it was written in, and reduces each passage to
// its Shape. An empty result means failure, with the reason for the test's message in `error`.
std::optional<std::vector<Shape>> shapeOf(const std::string& file, std::string& error) {
    auto text = Files::ReadFile(file);
    if (!text) {
        error = "unreadable";
        return std::nullopt;
    }
    auto json = ToPassageJson(*text, error);
    if (!json) return std::nullopt;
    JsonDocument doc = JsonDocument::Parse(*json);
    if (!doc.ok()) {
        error = doc.error();
        return std::nullopt;
    }
    // Takes a brace block only at the very end of a label: 'Pay {2}' gives '2', while '{2} Pay'
    // gives no price.
    static const std::regex price(R"(\{\s*([^}]*)\}\s*$)");
    std::vector<Shape> out;
    for (JsonValue p : doc.Root()["passages"].Elements()) {
        Shape s;
        s.name = p["name"].Text();
        for (JsonValue t : p["tags"].Elements()) s.tags.push_back(t.Text());
        // Only a CHANGE passage has a stage line. Without a line break, find returns npos and
        // substr takes the whole text.
        for (const std::string& t : s.tags)
            if (t == "CHANGE") s.stageLine = p["text"].Text().substr(0, p["text"].Text().find('\n'));
        for (JsonValue l : p["links"].Elements()) {
            s.targets.push_back(l["link"].Text());
            std::smatch m;
            std::string label = LinkLabel(l["name"].Text());
            // A free link still adds an empty entry, so prices stay in step with targets and a
            // price moved to another choice is noticed.
            s.prices.push_back(std::regex_search(label, m, price) ? m[1].str() : "");
        }
        out.push_back(std::move(s));
    }
    return out;
}

// All 14 English chapters must be readable, since each one is the measure for its translations.
TEST(StoryLanguages, EveryTranslationHasTheShapeOfTheEnglishChapter) {
    const std::filesystem::path root = std::filesystem::path(STAGEBOOK_CONTENT_DIR) / "stories";
    int compared = 0;
    for (int n = 1; n <= 14; ++n) {
        const std::string file = "CHAPTER" + std::to_string(n) + ".txt";
        std::string error;
        auto english = shapeOf((root / "en" / file).string(), error);
        ASSERT_TRUE(english) << "en/" << file << ": " << error;
        for (const char* code : {"it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"}) {
            std::filesystem::path path = root / code / file;
            // A chapter not yet translated is passed over; one that exists must be readable.
            if (!std::filesystem::exists(path)) continue;
            auto other = shapeOf(path.string(), error);
            ASSERT_TRUE(other) << code << "/" << file << ": " << error;
            ++compared;
            // Passages are paired by position, so unequal lengths must stop the test before the
            // loop indexes past the shorter list.
            ASSERT_EQ(other->size(), english->size()) << code << "/" << file << ": passage count";
            for (std::size_t i = 0; i < english->size(); ++i) {
                const Shape& e = (*english)[i];
                const Shape& o = (*other)[i];
                const std::string where = std::string(code) + "/" + file + " passage " + e.name;
                EXPECT_EQ(o.name, e.name) << where;
                EXPECT_EQ(o.tags, e.tags) << where;
                EXPECT_EQ(o.stageLine, e.stageLine) << where;
                EXPECT_EQ(o.targets, e.targets) << where;
                EXPECT_EQ(o.prices, e.prices) << where;
            }
        }
    }
    // Since absent translations pass silently, the number compared goes into the test report to
    // show how much was really checked.
    RecordProperty("translations_compared", compared);
}

}  // namespace
