// The interface in Arabic, played through the real game: it lays itself out as Arabic
// apps do (the gem counter, the menu button and the arrows on the mirrored side, the
// carousels running the other way) and shows its numbers in Arabic-Indic digits, and it
// turns back when the player chooses English again.
#include <gtest/gtest.h>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "changeroom/game_control.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/date_time.h"
#include "platform/text/time_span.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

class ArabicLayout : public sb::testing::PlayedSceneTest {
  protected:
    float x(const std::string& name) { return find(name)->position().x; }
    void choose(const std::string& catalogue) {
        run("press SettingsButton");
        run("press LanguageButton");
        run("press Language_" + catalogue);
        run("press CloseButton");
        run("wait 0.2");
    }
    SpriteRef icon(const std::string& name) { return find(name)->GetComponent<Image>()->sprite; }

};

TEST_F(ArabicLayout, TheMenusTurnAroundAndBack) {
    const float middle = s.engine().screenSize().x / 2;
    const Text* gems = MainMenuScript::Instance->shop->gemDisplay;
    ASSERT_GT(x("GemCounter"), middle);
    choose("local_ar");
    EXPECT_LT(x("GemCounter"), middle);
    EXPECT_EQ(gems->text(), "5");  // what the game counts with stays as it is
    EXPECT_EQ(gems->shownText(), ArabicFixer::Fix("5", false, true));
    EXPECT_NE(gems->shownText(), "5");
    EXPECT_EQ(gems->alignment, TextAnchor::MiddleRight);  // next to the gem, on its left

    run("press PlayButton");
    // The way on is to the left, pointing left; the way back at the top right.
    EXPECT_LT(x("NextButton"), x("PreviousButton"));
    EXPECT_EQ(icon("NextButton"), Resources::Current()->LoadSprite("UI/arrow_left"));
    EXPECT_GT(x("CloseChaptersButton"), middle);
    run("press NextButton");
    EXPECT_EQ(MainMenuScript::Instance->chapters->currentChapterIndex, 1);
    run("press CloseChaptersButton");

    choose("local_en");
    EXPECT_GT(x("GemCounter"), middle);
    EXPECT_EQ(gems->shownText(), "5");
    EXPECT_EQ(gems->alignment, TextAnchor::MiddleLeft);
    run("press PlayButton");
    EXPECT_GT(x("NextButton"), x("PreviousButton"));
    EXPECT_EQ(icon("NextButton"), Resources::Current()->LoadSprite("UI/arrow_right"));
}

// The Reading page turns with the rest: each setting's name on the right, its value on the
// left, the back arrow at the top right pointing right; and back again.
TEST_F(ArabicLayout, TheReadingPageTurnsAroundAndBack) {
    auto page = [&](const std::string& name) {
        return find("ReadingMenu")->Find(name)->position().x;
    };
    for (const char* catalogue : {"local_ar", "local_en"}) {
        const bool arabic = std::string(catalogue) == "local_ar";
        choose(catalogue);
        run("press SettingsButton");
        run("press ReadingButton");
        EXPECT_EQ(page("Label_text-speed") > page("Value_text-speed"), arabic) << catalogue;
        EXPECT_EQ(page("BackButton") > page("Value_text-speed"), arabic) << catalogue;
        EXPECT_EQ(find("ReadingMenu")->Find("BackButton/Icon")->GetComponent<Image>()->sprite,
                  Resources::Current()->LoadSprite(arabic ? "UI/arrow_right" : "UI/arrow_left"))
            << catalogue;
        run("press BackButton");
        run("press CloseButton");
    }
}

TEST_F(ArabicLayout, TheCountdownOfAWaitingChapterCountsInArabicDigits) {
    Progress::SetChapterUnlocked(1);
    Progress::SetChapterUnlockTime(1, DateTime::Now() + TimeSpan::FromHours(2));
    choose("local_ar");
    run("press PlayButton");
    run("wait 1.1");
    const Text* countdown = MainMenuScript::Instance->chapters->chapterButtons.at(1)
                                ->Find("Timer/TimerText")
                                ->GetComponent<Text>();
    ASSERT_TRUE(countdown->gameObject()->activeInHierarchy()) << s.Describe();
    // The timer writes plain digits; they are drawn as Arabic-Indic ones.
    const std::string& written = countdown->text();
    ASSERT_NE(written.find_first_of("0123456789"), std::string::npos) << written;
    EXPECT_EQ(countdown->shownText(), ArabicFixer::Fix(written, false, true));
    EXPECT_EQ(countdown->shownText().find_first_of("0123456789"), std::string::npos)
        << countdown->shownText();
}

TEST_F(ArabicLayout, APaidOptionShowsItsPriceInArabicDigitsAndStillCostsIt) {
    choose("local_ar");
    for (const char* c : {"press PlayButton", "press Play", "wait 1.5"}) run(c);
    sb::testing::closeAds(s);
    for (const char* c : {"wait 2", "go NoteScene", "wait 1.5"}) run(c);
    sb::testing::closeAds(s);
    for (const char* c : {"wait 2", "go GuitarCast", "wait 0.3", "tap", "tap", "wait 0.5"}) run(c);
    PassagScript* node = ChapterScript::currentPassage;
    ASSERT_TRUE(node && node->optionsHolder && node->optionsHolder->activeInHierarchy())
        << s.Describe();
    const Text* price = node->optionsHolder->Find("Option2/PriceTag/Price")->GetComponent<Text>();
    EXPECT_EQ(price->text(), ArabicFixer::Fix("2", false, true));
    // The speaker's tag and the price stand on the right-to-left sides.
    EXPECT_GT(node->gameObject()->Find("Speaker")->localPosition().x, 0);
    EXPECT_LT(node->optionsHolder->Find("Option2/PriceTag")->localPosition().x, 0);

    const int gems = Wallet::Current().Balance();
    run("option 3");
    EXPECT_EQ(Wallet::Current().Balance(), gems - 2);
}

TEST_F(ArabicLayout, TheChangeRoomCarouselRunsTheOtherWay) {
    choose("local_ar");
    for (const char* c : {"press PlayButton", "press Play", "wait 1.5"}) run(c);
    sb::testing::closeAds(s);
    for (const char* c : {"wait 2", "go FirstLook", "wait 1.5"}) run(c);
    ASSERT_TRUE(GameControl::Instance->changeRoom->activeInHierarchy());
    EXPECT_LT(x("HairNext"), x("HairPrevious"));
    run("press HairNext");
    EXPECT_EQ(GameControl::Instance->hairID, 1);
}

}  // namespace
