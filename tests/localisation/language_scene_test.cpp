// The language list of the real main scene, played through its controls: choosing Arabic
// and then English re-labels the settings panel at once, and the next chapter starts from
// the chapter set of the chosen language.
#include <gtest/gtest.h>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "localisation/text_manager.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "story/chapter_control.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

class LanguageScene : public sb::testing::PlayedSceneTest {
  protected:
    // The path is relative to the "Box" object of the settings menu. A missing box, object or text
    // component gives null, which callers have to check before reading the label.
    const Text* settingsLabel(const char* path) const {
        SceneObject* box = MainMenuScript::Instance->settingsMenu->Find("Box");
        SceneObject* o = box ? box->Find(path) : nullptr;
        return o ? o->GetComponent<Text>() : nullptr;
    }
    // Opens the language list and picks a language, scrolling the list to its row.
    void choose(const std::string& catalogue) {
        run("press LanguageButton");
        // Tries at most six scrolls. English is sought upwards and other languages downwards, so a
        // call works from wherever the previous choice left the list. The one-second wait lets a
        // scroll finish before visibility is tested again.
        for (int i = 0; i < 6; ++i) {
            bool visible = false;
            for (const auto& c : s.VisibleControls()) visible |= c.name == "Language_" + catalogue;
            if (visible) break;
            run(catalogue == "local_en" ? "press ListUp" : "press ListDown");
            run("wait 1");
        }
        run("press Language_" + catalogue);
    }
};

TEST_F(LanguageScene, ArabicAndBackRelabelTheSettingsPanelAtOnce) {
    run("press SettingsButton");
    const Text* sound = settingsLabel("SoundButton/Label");
    const Text* title = settingsLabel("Title");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(sound->text(), "Sound");

    choose("local_ar");
    EXPECT_TRUE(PassagScript::isArabic);
    EXPECT_EQ(Progress::UsedLanguage(), "local_ar");
    // The label holds the text already shaped for drawing, so the expected words go through the
    // same shaper with the same flags; comparing with the plain words would fail.
    EXPECT_EQ(sound->text(), ArabicFixer::Fix("الصوت", false, true));
    EXPECT_EQ(title->text(), ArabicFixer::Fix("الإعدادات", false, true));
    // Arabic labels carry a negative line spacing along with the right-to-left flag, and both must
    // return to their left-to-right values when English is chosen.
    EXPECT_FLOAT_EQ(sound->lineSpacing, -1.0f);
    EXPECT_TRUE(sound->displayOrderRtl);
    // Picking a language closes the list but leaves the settings panel open, which is what lets
    // the second choose call start without reopening it.
    EXPECT_TRUE(MainMenuScript::Instance->settingsMenu->activeSelf());
    EXPECT_FALSE(MainMenuScript::Instance->languagesMenu->activeSelf());

    choose("local_en");
    EXPECT_FALSE(PassagScript::isArabic);
    EXPECT_EQ(sound->text(), "Sound");
    EXPECT_EQ(title->text(), "Settings");
    EXPECT_FLOAT_EQ(sound->lineSpacing, 1.0f);
    EXPECT_FALSE(sound->displayOrderRtl);
}

TEST_F(LanguageScene, TheNextChapterStartsFromTheNewLanguagesSet) {
    run("press SettingsButton");
    choose("local_ar");
    run("press CloseButton");
    // The home screen follows at once as well.
    const Text* play =
        s.engine().FindObjectIncludingInactive("PlayButton")->Find("Label")->GetComponent<Text>();
    EXPECT_EQ(play->text(), ArabicFixer::Fix("العب", false, true));
    ChapterControl* cc = ChapterControl::Instance;
    ASSERT_NE(cc, nullptr);
    // Choosing a language leaves the loaded set alone; pressing Play swaps it, which the same
    // field shows below.
    EXPECT_EQ(cc->currentLngForChapters, "local_en") << "the set follows at the next chapter";
    run("press PlayButton");
    run("press Play");
    EXPECT_EQ(cc->currentLngForChapters, "local_ar");
    ASSERT_NE(cc->chapterParent, nullptr);
    // Exactly one child means that the new language's set stands alone under the parent and the
    // former one is not left beside it.
    EXPECT_EQ(cc->chapterParent->children().size(), 1u) << s.Describe();
}

}  // namespace

namespace {

// Interface texts that say a number take the form of the chosen language, and place names
// call the heroine as the language's story does.
TEST_F(LanguageScene, NumbersAndNamesOfTheInterfaceFollowTheLanguage) {
    run("press SettingsButton");
    choose("local_pl");
    run("press CloseButton");
    run("press ShopButton");
    run("wait 1");
    SceneObject* video = MainMenuScript::Instance->shop->watchVideoButtonShop;
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->activeInHierarchy()) << "the desktop host has a video ready";
    const Text* label = video->Find("Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "Obejrzyj za 1 klejnot");
    EXPECT_EQ(TextManager::GetText("location_ROOMD"), "Pokój Emy");
    EXPECT_EQ(TextManager::GetText("debugGems", MainMenuScript::kDebugGems), "+100 klejnotów");
    EXPECT_EQ(TextManager::GetText("chapterDoneText", 2),
              "Następny rozdział otworzy się za 2 godziny.");
}

}  // namespace
