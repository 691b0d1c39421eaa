// Every chapter of the bundled story, in every language it is written in, can be played
// to its end by at least one route: its first options.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/story_walk.h"
#include "menus/chapter_list.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"
#include "progress/wallet.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"

using namespace sb;

namespace {

class StoryWalk : public ::testing::TestWithParam<const char*> {};

TEST_P(StoryWalk, EveryChapterReachesItsEndByItsFirstOptions) {
    const std::string code = GetParam();
    const std::filesystem::path stories = std::filesystem::path(STAGEBOOK_CONTENT_DIR) / "stories" / code;
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    SettingsStore::Current().SetString("UsedLanguage", "local_" + code);
    if (RefScript::Instance) RefScript::Instance->SwapNameset("local_" + code);
    Wallet::Current().SetBalance(100);  // so every first option can be taken
    int walked = 0;
    for (int id = 0; id < 14; ++id) {
        if (!std::filesystem::exists(stories / ("CHAPTER" + std::to_string(id + 1) + ".txt"))) continue;
        std::string error;
        // Any wait for this chapter is over, and the list shows it open.
        s.Run("advance-clock 3", error);
        Progress::SetChapterUnlocked(id);
        if (MainMenuScript::Instance) MainMenuScript::Instance->chapters->CheckUnlockedChapters();
        sb::testing::closeAds(s);
        ASSERT_NE(ChapterControl::Instance, nullptr);
        ChapterControl::Instance->StartChapter(id);
        s.Wait(0.1);
        std::string trail;
        EXPECT_TRUE(sb::testing::WalkChapter(s, id, trail))
            << code << " chapter " << id + 1 << " stopped at " << trail << "\n" << s.Describe();
        ++walked;
    }
    EXPECT_GT(walked, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryWalk,
                         ::testing::Values("en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
