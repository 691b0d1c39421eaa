// Pictures of the main scene's screens, drawn headless. They go to the folder named by
// STAGEBOOK_SHOTS_DIR (`make shots` sets it to docs/screenshots), else to a scratch folder.
#include <cstdlib>
#include <filesystem>

#include "frontend/sdl/frontend.h"
#include "host/ad_manager.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_scene_fixture.h"
#include "menus/rating_prompt.h"
#include "platform/core/random.h"
#include "support/scratch_folder.h"

namespace sb::testing {
namespace {

class MainSceneShots : public MainSceneTest {
  protected:
    // The ad slots start on a random cross-promotion: seeded, each picture comes out the
    // same on every run.
    void SetUp() override {
        MainSceneTest::SetUp();
        Random::Seed(1);
    }
    void shoot(const std::string& name) {
        engine.Step(kFrame);
        const char* dir = std::getenv("STAGEBOOK_SHOTS_DIR");
        std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : scratch.path();
        std::filesystem::create_directories(folder);
        const std::string file = (folder / (name + ".png")).string();
        ASSERT_TRUE(sdl::SaveScreenshot(engine, file, [](const std::string& p) {
            return Resources::Current()->ResolveFile(p);
        }));
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    void closeRatingPrompt() {
        if (SceneObject* r = find("RateMenu")) r->SetActive(false);
    }
    ScratchFolder scratch;
};

// The daily reward on home, the day after the first start, in English and in Arabic.
TEST_F(MainSceneShots, DailyReward) {
    Progress::SetLastCollect("2024-05-13");
    Progress::SetCurrentReward(2);
    build();
    run(1.6);
    closeRatingPrompt();
    shoot("daily-reward");
}

TEST_F(MainSceneShots, DailyRewardInArabic) {
    Progress::SetUsedLanguage("local_ar");
    Progress::SetLastCollect("2024-05-13");
    Progress::SetCurrentReward(2);
    build();
    run(1.6);
    closeRatingPrompt();
    shoot("daily-reward-ar");
}

TEST_F(MainSceneShots, Screens) {
    MainMenuScript& m = build();
    run(1.6);  // the splash of the start is gone
    shoot("main-menu");

    m.chapters->CheckUnlockedChapters();
    m.chapters->ShowChaptersMenu();
    shoot("chapter-list-open");

    m.chapters->NextChapter();
    shoot("chapter-list-locked");

    unlock(1, TimeSpan::FromHours(2) - TimeSpan::FromSeconds(1));
    m.chapters->ProcessChapterIndex(0);
    m.chapters->currentChapterIndex = 1;
    m.chapters->ProcessChapterIndex(1);
    shoot("chapter-list-waiting");

    ChapterControl::Instance->StartChapter(1);
    run(0.1);
    shoot("timer");
    m.chapters->timerPanel->SetActive(false);

    AdManager::isVideoAvailable = true;
    m.shop->ShowShopPanel();
    run(0.5);  // the video offer comes in
    shoot("shop");
    m.shop->CloseShopPanel();

    m.chapters->ShowChapterDoneDelay();
    shoot("chapter-done");
    m.chapters->chapterDoneMenu->SetActive(false);

    m.chapterMenu->SetActive(false);
    m.rating->rateMenu->SetActive(true);
    shoot("rate");
    m.rating->rateMenu->SetActive(false);

    Progress::SetLastPlayedPassage(0, "BostonArrival");
    m.chapters->ProcessChapterIndex(0);
    ChapterControl::Instance->StartChapter(0);
    shoot("continue");
}

}  // namespace
}  // namespace sb::testing
