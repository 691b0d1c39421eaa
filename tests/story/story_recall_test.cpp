// The bundled story remembers: in every language, each choice of chapter 1 that sets a
// variable is recalled in chapter 2 with words of its own, and the story's markup is all
// played (nothing unsupported, nothing read that no chapter sets).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/storage/files.h"
#include "platform/text/json_reader.h"
#include "story/story_formats.h"
#include "story/story_script.h"

using namespace sb;

namespace {

std::map<std::string, std::string> passagesOf(const std::string& code, int chapter) {
    std::map<std::string, std::string> out;
    const auto file = std::filesystem::path(STAGEBOOK_CONTENT_DIR) / "stories" / code /
                      ("CHAPTER" + std::to_string(chapter) + ".txt");
    auto text = Files::ReadFile(file.string());
    if (!text) return out;
    std::string error;
    auto json = ToPassageJson(*text, error);
    if (!json) return out;
    JsonDocument doc = JsonDocument::Parse(*json);
    for (JsonValue p : doc.Root()["passages"].Elements())
        out[p["name"].Text()] = p.Has("text") ? p["text"].Text() : "";
    return out;
}

class StoryRecall : public ::testing::TestWithParam<const char*> {};

TEST_P(StoryRecall, EveryChoiceThatChapterOneRemembersIsRecalledInChapterTwo) {
    const auto one = passagesOf(GetParam(), 1), two = passagesOf(GetParam(), 2);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    const ScriptFormat f = ScriptFormat::Harlowe;
    // What each passage of chapter 1 leaves set, passage by passage.
    std::map<std::string, std::vector<StoryState>> setters;  // variable -> states
    for (const auto& [name, text] : one) {
        if (!HasScript(text, f)) continue;
        ScriptRun outline = OutlineScript(name, text, f);
        EXPECT_TRUE(outline.notes.empty()) << name << ": " << outline.notes[0];
        for (const std::string& v : outline.variablesSet) {
            StoryState s;
            RunScript(name, text, f, s, {});
            setters[v].push_back(s);
        }
    }
    ASSERT_GE(setters.size(), 2u) << GetParam();
    int recalls = 0;
    for (const auto& [name, text] : two) {
        if (!HasScript(text, f)) continue;
        ScriptRun outline = OutlineScript(name, text, f);
        EXPECT_TRUE(outline.notes.empty()) << name << ": " << outline.notes[0];
        for (const std::string& v : outline.variablesRead) {
            ASSERT_TRUE(setters.count(v))
                << name << " reads $" << v << ", which chapter 1 never sets";
            std::set<std::string> shown;
            for (StoryState s : setters[v]) {
                ScriptRun run = RunScript(name, text, f, s, {});
                EXPECT_TRUE(run.notes.empty()) << name;
                EXPECT_EQ(run.text.find("(if:"), std::string::npos) << run.text;
                shown.insert(run.text);
            }
            StoryState fresh;
            shown.insert(RunScript(name, text, f, fresh, {}).text);
            // Each choice its own words, and none the same as not having chosen.
            EXPECT_EQ(shown.size(), setters[v].size() + 1) << GetParam() << " " << name;
            ++recalls;
        }
    }
    EXPECT_GE(recalls, 2) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryRecall,
                         ::testing::Values("en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl",
                                           "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
