// The current choice is marked where the player chooses, played through the real game:
// the language list ticks the language in use, and each change-room page ticks the item
// Emma wears.
#include <gtest/gtest.h>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "changeroom/game_control.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

using namespace sb;

namespace {

class CurrentChoice : public sb::testing::PlayedSceneTest {
  protected:
    bool ticked(const std::string& row) {
        SceneObject* tick = find(row)->Find("Current");
        return tick && tick->activeInHierarchy();
    }
    // The item cards of a carousel whose tick shows.
    std::vector<std::string> worn(const std::string& carousel) {
        std::vector<std::string> out;
        for (const auto& card : find(carousel)->children())
            if (SceneObject* mark = card->Find("Worn"); mark && mark->activeInHierarchy())
                out.push_back(card->name());
        return out;
    }

};

TEST_F(CurrentChoice, TheLanguageListTicksTheLanguageInUse) {
    run("press SettingsButton");
    run("press LanguageButton");
    EXPECT_TRUE(ticked("Language_local_en"));
    EXPECT_FALSE(ticked("Language_local_fr"));

    run("press Language_local_fr");
    run("press LanguageButton");
    EXPECT_TRUE(ticked("Language_local_fr"));
    EXPECT_FALSE(ticked("Language_local_en"));
}

TEST_F(CurrentChoice, EachChangeRoomPageTicksWhatEmmaWears) {
    for (const char* c : {"press Play", "press Play", "wait 1.5"}) run(c);
    sb::testing::closeAds(s);
    for (const char* c : {"wait 2", "go FirstLook", "wait 1.5"}) run(c);
    ASSERT_TRUE(GameControl::Instance->changeRoom->activeInHierarchy());
    // A fresh game: Emma wears the first of everything.
    EXPECT_EQ(worn("HairCarousel"), std::vector<std::string>{"Hair0"});
    run("press Tab3");
    int ticks = 0;
    for (int i = 0; i < 3; ++i)
        if (SceneObject* m = find("Eyes" + std::to_string(i))->Find("Worn"))
            ticks += m->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(find("Eyes0")->Find("Worn")->activeInHierarchy());

    // Trying on is not wearing: the card of another style shows no tick.
    run("press Tab0");
    run("press HairNext");
    EXPECT_TRUE(worn("HairCarousel").empty());
    // Confirmed (here with the back key), the new style is what Emma wears.
    run("back");
    run("wait 0.5");
    sb::testing::closeAds(s);  // the interstitial after the change room
    run("press ChangeroomButton");
    EXPECT_EQ(worn("HairCarousel"), std::vector<std::string>{"Hair1"});
}

}  // namespace
