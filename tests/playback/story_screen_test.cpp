// The story screen of the real game, through its controls: a paid option bought once stays
// bought in every language, a purchase short of gems says how many are missing, and the
// in-story menu holds the typing.
#include <gtest/gtest.h>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/static_state.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb::testing {
namespace {

class StoryScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
        session = std::make_unique<PlaySession>(o);
        ASSERT_TRUE(session->ok()) << session->error();
    }
    void run(const std::string& command) {
        std::string error;
        ASSERT_TRUE(session->Run(command, error)) << command << ": " << error << "\n"
                                                  << session->Describe();
    }
    // The paid option of chapter 1's choice at the Blue Note: its third.
    Text* paidOption() const { return ChapterScript::currentPassage->options[2]; }
    std::unique_ptr<PlaySession> session;
};

TEST_F(StoryScreen, BoughtInEnglishIsFreeInArabic) {
    closeAds(*session);
    run("press Play");
    run("press Play");
    ASSERT_TRUE(WalkTo(*session, "GuitarChoice")) << session->Describe();
    ASSERT_NE(PassagScript::PriceTagOf(*paidOption()), nullptr);
    const int gems = Wallet::Current().Balance();
    run("option 3");
    ASSERT_EQ(Wallet::Current().Balance(), gems - 2);

    // Home, Arabic in the settings, and back to the same place of the chapter.
    run("press MenuButton");
    run("press HomeButton");
    session->Wait(2);
    closeAds(*session);  // Home leads to the home screen
    for (const char* c :
         {"press SettingsButton", "press LanguageButton", "press ListDown", "wait 1",
          "press ListDown", "wait 1", "press Language_local_ar", "press CloseButton",
          "press PlayButton", "press Play", "press ContinueButton"})
        run(c);
    ASSERT_TRUE(PassagScript::isArabic);
    ASSERT_TRUE(WalkTo(*session, "GuitarChoice")) << session->Describe();
    session->Wait(0.5);
    EXPECT_EQ(PassagScript::PriceTagOf(*paidOption()), nullptr) << paidOption()->text();
    run("option 3");
    EXPECT_EQ(Wallet::Current().Balance(), gems - 2);
    EXPECT_EQ(ChapterScript::currentPassage->gameObject()->name(), "SongAsk");
}

// A save from before Arabic options were shaped holds the mark of the unshaped label: the
// option stays bought.
TEST_F(StoryScreen, AnArabicOptionBoughtBeforeItsLabelWasShapedStaysFree) {
    closeAds(*session);
    for (const char* c :
         {"press SettingsButton", "press LanguageButton", "press ListDown", "wait 1",
          "press ListDown", "wait 1", "press Language_local_ar", "press CloseButton"})
        run(c);
    ASSERT_TRUE(PassagScript::isArabic);
    Progress::SetOptionBought("اطلبي أغنية لك وحدك");  // as the story writes it
    run("press PlayButton");
    run("press Play");
    ASSERT_TRUE(WalkTo(*session, "GuitarChoice")) << session->Describe();
    session->Wait(0.5);
    EXPECT_EQ(PassagScript::PriceTagOf(*paidOption()), nullptr) << paidOption()->text();
    const int gems = Wallet::Current().Balance();
    run("option 3");
    EXPECT_EQ(Wallet::Current().Balance(), gems);
}

// Buying an option makes every option of the chapter with its label free, and that holds
// in another language, whose label is another text: the second ask for the song, free in
// English, is free in Arabic too.
TEST(StoryScreenSameLabel, AnOptionFreeForItsLabelStaysFreeInAnotherLanguage) {
    StaticState::ResetAll();
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.storiesDir = std::string(STAGEBOOK_TEST_DIR) + "/playback/fixtures/same_label";
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    auto run = [&s](const std::string& command) {
        std::string error;
        ASSERT_TRUE(s.Run(command, error)) << command << ": " << error << "\n" << s.Describe();
    };
    auto here = [] { return ChapterScript::currentPassage->gameObject()->name(); };
    auto paid = [] { return ChapterScript::currentPassage->options[1]; };
    auto startChapter = [&] {
        run("press PlayButton");
        run("press Play");
        run("wait 1.5");
        closeAds(s);
        run("wait 2");
    };
    closeAds(s);
    startChapter();
    ASSERT_EQ(here(), "FirstAsk") << s.Describe();
    const int gems = Wallet::Current().Balance();
    run("option 2");
    ASSERT_EQ(Wallet::Current().Balance(), gems - 2);
    ASSERT_EQ(here(), "SecondAsk");
    EXPECT_EQ(PassagScript::PriceTagOf(*paid()), nullptr) << "the same label, in English";

    run("press MenuButton");
    run("press HomeButton");
    s.Wait(2);
    closeAds(s);
    for (const char* c :
         {"press SettingsButton", "press LanguageButton", "press ListDown", "wait 1",
          "press ListDown", "wait 1", "press Language_local_ar", "press CloseButton"})
        run(c);
    ASSERT_TRUE(PassagScript::isArabic);
    startChapter();
    ASSERT_EQ(here(), "FirstAsk") << s.Describe();
    run("option 1");
    ASSERT_EQ(here(), "SecondAsk");
    s.Wait(0.05);
    EXPECT_EQ(PassagScript::PriceTagOf(*paid()), nullptr) << paid()->text();
    run("option 2");
    EXPECT_EQ(Wallet::Current().Balance(), gems - 2) << "nothing charged again";
    EXPECT_EQ(here(), "CHAPTEREND");
}

// The French label of the paid song was reworded; a save that bought it under the earlier
// wording keeps it.
TEST_F(StoryScreen, AnOptionBoughtUnderItsEarlierWordingStaysFree) {
    closeAds(*session);
    for (const char* c : {"press SettingsButton", "press LanguageButton", "press Language_local_fr",
                          "press CloseButton"})
        run(c);
    Progress::SetOptionBought("Demander une chanson rien que pour toi");
    run("press PlayButton");
    run("press Play");
    ASSERT_TRUE(WalkTo(*session, "GuitarChoice")) << session->Describe();
    session->Wait(0.5);
    EXPECT_EQ(paidOption()->text(), "Demander une chanson rien que pour moi");
    EXPECT_EQ(PassagScript::PriceTagOf(*paidOption()), nullptr) << paidOption()->text();
    const int gems = Wallet::Current().Balance();
    run("option 3");
    EXPECT_EQ(Wallet::Current().Balance(), gems);
}

TEST_F(StoryScreen, ShortOfGemsTheShopSaysHowManyMore) {
    closeAds(*session);
    run("press Play");
    run("press Play");
    ASSERT_TRUE(WalkTo(*session, "GuitarChoice")) << session->Describe();
    MainMenuScript& m = *MainMenuScript::Instance;
    Wallet::Current().SetBalance(0);
    run("option 3");
    ASSERT_TRUE(m.shop->shopPanel->activeInHierarchy());
    ASSERT_NE(m.shop->shortOfGemsDisplay, nullptr);
    EXPECT_TRUE(m.shop->shortOfGemsDisplay->gameObject()->activeInHierarchy());
    EXPECT_EQ(m.shop->shortOfGemsDisplay->text(), "You need 2 more gems");
    EXPECT_EQ(ChapterScript::currentPassage->gameObject()->name(), "GuitarChoice");

    // Short by one, and the shop opened from its own button says nothing of the kind.
    run("press CloseButton");
    Wallet::Current().SetBalance(1);
    run("option 3");
    EXPECT_EQ(m.shop->shortOfGemsDisplay->text(), "You need 1 more gem");
    run("press CloseButton");
    run("press MenuButton");
    run("press ShopButton");
    EXPECT_TRUE(m.shop->shopPanel->activeInHierarchy());
    EXPECT_FALSE(m.shop->shortOfGemsDisplay->gameObject()->activeInHierarchy());
}

// Arabic says two of a thing in the dual, and from three to ten in the plural.
TEST_F(StoryScreen, ShortOfGemsInArabicTakesTheDual) {
    closeAds(*session);
    for (const char* c : {"press SettingsButton", "press LanguageButton", "press ListDown",
                          "wait 1", "press ListDown", "wait 1", "press Language_local_ar",
                          "press CloseButton", "press PlayButton", "press Play"})
        run(c);
    ASSERT_TRUE(PassagScript::isArabic);
    ASSERT_TRUE(WalkTo(*session, "GuitarChoice")) << session->Describe();
    session->Wait(0.5);
    MainMenuScript& m = *MainMenuScript::Instance;
    Wallet::Current().SetBalance(0);
    run("option 3");
    ASSERT_TRUE(m.shop->shopPanel->activeInHierarchy());
    EXPECT_EQ(m.shop->shortOfGemsDisplay->text(),
              ArabicFixer::Fix("تحتاج إلى جوهرتين أخريين", false, true));
    run("press CloseButton");
    Wallet::Current().SetBalance(1);
    run("option 3");
    EXPECT_EQ(m.shop->shortOfGemsDisplay->text(),
              ArabicFixer::Fix("تحتاج إلى جوهرة واحدة أخرى", false, true));
}

// A speaker the story has not named yet wears the stand-in on the tag, in the player's
// language, until the passage that names them; the stage still knows who it is.
TEST_F(StoryScreen, TheStrangerIsNamedOnlyOnceTheStoryNamesHim) {
    closeAds(*session);
    run("press Play");
    run("press Play");
    ASSERT_TRUE(WalkTo(*session, "StrangerHelp")) << session->Describe();
    PassagScript* node = ChapterScript::currentPassage;
    ASSERT_NE(node->charNameDisplay, nullptr);
    EXPECT_EQ(node->charNameDisplay->text(), "Stranger");
    EXPECT_NE(node->myChar, nullptr);  // Oliver's figure talks all the same
    ASSERT_TRUE(WalkTo(*session, "CrashForgive")) << session->Describe();
    EXPECT_EQ(ChapterScript::currentPassage->charNameDisplay->text(), "Stranger");
    ASSERT_TRUE(WalkTo(*session, "CrashName")) << session->Describe();
    EXPECT_EQ(ChapterScript::currentPassage->charNameDisplay->text(), "Stephen");
}

TEST_F(StoryScreen, TheStrangerInArabic) {
    closeAds(*session);
    for (const char* c : {"press SettingsButton", "press LanguageButton", "press ListDown",
                          "wait 1", "press ListDown", "wait 1", "press Language_local_ar",
                          "press CloseButton", "press PlayButton", "press Play"})
        run(c);
    ASSERT_TRUE(PassagScript::isArabic);
    ASSERT_TRUE(WalkTo(*session, "StrangerHelp")) << session->Describe();
    EXPECT_EQ(ChapterScript::currentPassage->charNameDisplay->text(), ArabicFixer::Fix("غريب", false));
    // A woman is a stranger in the feminine where the language says so.
    ASSERT_TRUE(WalkTo(*session, "RedSting")) << session->Describe();
    EXPECT_EQ(ChapterScript::currentPassage->charNameDisplay->text(), ArabicFixer::Fix("غريبة", false));
}

TEST_F(StoryScreen, TheStoryMenuHoldsTheTyping) {
    closeAds(*session);
    run("press Play");
    run("press Play");
    ASSERT_TRUE(WalkTo(*session, "GuitarOffer")) << session->Describe();
    PassagScript* node = ChapterScript::currentPassage;
    ASSERT_TRUE(node->animateText);
    run("press MenuButton");
    const std::string held = node->contentDisplay->text();
    session->Wait(1);
    EXPECT_EQ(node->contentDisplay->text(), held);
    EXPECT_TRUE(node->animateText);
    run("press CloseButton");
    session->Wait(0.5);
    EXPECT_GT(node->contentDisplay->text().size(), held.size());
}

}  // namespace
}  // namespace sb::testing
