// The splash between places on the real main scene: it shows the picture of the place
// the story goes to and the place's name in the player's language, on the same timeline
// as before (new background at 1.5 seconds, the story back at 3).
#include "localisation/text_manager.h"
#include "menus/main_scene_fixture.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite_renderer.h"
#include "stage/ref_script.h"
#include "story/location_table.h"

namespace sb::testing {
namespace {

class Splash : public MainSceneTest {
  protected:
    // Starts chapter 1 from its button with `catalogue` stored (none: a first start) and
    // follows its first change of place, to Boston.
    void playsTheChangeToBoston(const char* catalogue, const std::string& name) {
        if (*catalogue) Progress::SetUsedLanguage(catalogue);
        MainMenuScript& m = build();
        ASSERT_TRUE(press("PlayButton"));
        ASSERT_TRUE(press(chapterButton(0)->Find("Play")));
        const SpriteRef boston = Resources::Current()->LoadSprite("BGS/BOSTON");
        run(0.1);
        SceneObject* splash = m.splashAnimator->gameObject();
        ASSERT_TRUE(splash->activeInHierarchy());
        EXPECT_EQ(splash->Find("Frame/Place")->GetComponent<Image>()->sprite, boston);
        const Text* label = splash->Find("PlaceName")->GetComponent<Text>();
        EXPECT_EQ(label->text(), name);
        EXPECT_EQ(label->displayOrderRtl, std::string(catalogue) == "local_ar");
        run(1.3);
        EXPECT_NE(RefScript::Instance->thisRend->sprite, boston);
        run(0.1);
        EXPECT_EQ(RefScript::Instance->thisRend->sprite, boston);
        run(1.35);
        EXPECT_TRUE(splash->activeInHierarchy());
        run(0.2);
        EXPECT_FALSE(splash->activeInHierarchy());
    }
};

TEST_F(Splash, NamesThePlaceWithTheDesignedTextOnAFirstStart) {
    playsTheChangeToBoston("", "Boston");
}

TEST_F(Splash, NamesThePlaceInThePlayersLanguage) {
    playsTheChangeToBoston("local_ru", "Бостон");
}

TEST_F(Splash, NamesThePlaceShapedInArabic) {
    playsTheChangeToBoston("local_ar", ArabicFixer::Fix("بوسطن", false, true));
}

TEST_F(Splash, EveryPlaceHasANameInEveryCatalogue) {
    const char* catalogues[] = {"local_en", "local_it", "local_fr", "local_tr", "local_ru",
                                "local_de", "local_pt", "local_es", "local_pl", "local_ar"};
    for (const char* catalogue : catalogues) {
        ASSERT_TRUE(TextManager::LoadLanguage(std::string(catalogue)));
        for (const LocationRow& row : kLocationTable) {
            const std::string key = std::string("location_") + std::string(row.keyword);
            EXPECT_NE(TextManager::GetText(key), key) << catalogue << ": " << key;
        }
    }
}

}  // namespace
}  // namespace sb::testing
