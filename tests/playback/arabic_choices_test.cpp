// Every choice of the bundled Arabic story, shown in the real scene: its options are shaped
// and in display order, as the passage text is, and name the characters by their Arabic
// names.
#include <gtest/gtest.h>

#include "menus/chapter_list.h"
#include "menus/main_scene_fixture.h"
#include "menus/rating_prompt.h"
#include "platform/text/unicode.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb::testing {
namespace {

using ArabicChoices = MainSceneTest;

// Arabic letters in their plain, unshaped code points (the lone hamza keeps its own).
bool hasUnshapedLetters(const std::string& text) {
    for (char32_t c : Unicode::CodePoints(text))
        if (c >= 0x0622 && c <= 0x064A) return true;
    return false;
}

TEST_F(ArabicChoices, EveryOptionIsShapedAndNamesTheCharactersInArabic) {
    Progress::SetUsedLanguage("local_ar");
    for (int i = 1; i < 14; ++i) unlock(i, -TimeSpan::FromHours(1));
    MainMenuScript& m = build();
    run(1.6);
    m.rating->rateMenu->SetActive(false);
    ASSERT_TRUE(PassagScript::isArabic);
    const NameSet& latin = RefScript::Instance->defaultNames;

    int choices = 0, named = 0;
    for (int chapter = 0; chapter < 14; ++chapter) {
        SCOPED_TRACE("chapter " + std::to_string(chapter + 1));
        ASSERT_TRUE(press("MainMenuPanel/PlayButton"));
        for (int i = m.chapters->currentChapterIndex; i > chapter; --i)
            ASSERT_TRUE(press("ChapterMenu/PreviousButton"));
        ASSERT_TRUE(press(chapterButton(chapter)->Find("Play")));
        run(5);  // the story screen, and the splash of its first place gone
        ChapterScript* script = ChapterScript::Instance;
        ASSERT_NE(script, nullptr);
        for (const auto& child : script->gameObject()->children()) {
            auto* node = child->GetComponent<PassagScript>();
            if (!node || node->links.size() < 2) continue;
            if (PassagScript* now = ChapterScript::currentPassage)
                now->gameObject()->SetActive(false);
            child->SetActive(true);
            engine.Step(kFrame);
            if (!node->optionsHolder) continue;
            ++choices;
            for (Text* label : node->options) {
                if (!label || !label->gameObject()->activeInHierarchy()) continue;
                const std::string& text = label->text();
                SCOPED_TRACE(child->name() + ": " + text);
                EXPECT_FALSE(hasUnshapedLetters(text));
                EXPECT_TRUE(label->displayOrderRtl);
                for (const std::string* name : latin.fields())
                    EXPECT_EQ(text.find(*name), std::string::npos) << *name;
                for (const std::string* name : RefScript::Instance->arabicNames.fields())
                    if (text.find(*name) != std::string::npos) ++named;
            }
        }
        ASSERT_TRUE(press("GameScreen/GameMenu/MenuButton"));
        ASSERT_TRUE(press("DropdownMenu/HomeButton"));
        run(1.6);
        m.chapters->chapterDoneMenu->SetActive(false);
        ASSERT_TRUE(m.mainMenu->activeInHierarchy()) << "Home leads to the home screen";
    }
    EXPECT_GT(choices, 50);
    EXPECT_GT(named, 20) << "the options that name somebody";
}

}  // namespace
}  // namespace sb::testing
