// A passage node while it plays: typing, taps, the top fifth, blocking panels, branches.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/ui/ui.h"
#include "story/chapter_script.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"
#include "story/story_import.h"

using namespace sb;

namespace {

const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";

class PassagePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticState::ResetAll();
        SettingsStore::Install(&store);
        FolderResources content(STAGEBOOK_CONTENT_DIR);
        ImportedChapter c = ImportStoryChapter(content, "en", kFixtures, 1);
        ASSERT_FALSE(c.hasErrors());
        chapter = c.result.Instantiate(engine.sceneRoot());
        chapter->SetActive(true);
    }
    void TearDown() override { SettingsStore::Install(nullptr); }
    PassagScript* node(const char* name) { return chapter->Find(name)->GetComponent<PassagScript>(); }
    PassagScript* play(const char* name) {
        PassagScript* n = node(name);
        n->gameObject()->SetActive(true);
        engine.Step(1.0 / 60);
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    void tap(Vec2 at = {540, 300}) {
        engine.input().QueueTap(at);
        engine.Step(1.0 / 60);
    }
    MemorySettingsStore store;
    Engine engine;
    SceneObject* chapter = nullptr;
};

TEST_F(PassagePlayerTest, TypesOneCharacterEveryTwoFramesAndATapFinishesThenMovesOn) {
    PassagScript* hello = play("Hello");  // "You came back!"
    EXPECT_EQ(ChapterScript::currentPassage, hello);
    EXPECT_TRUE(hello->animateText);
    std::size_t before = hello->contentDisplay->text().size();
    frames(20);
    std::size_t after = hello->contentDisplay->text().size();
    EXPECT_EQ(after - before, 10u) << "twenty frames type ten characters";

    tap();
    EXPECT_FALSE(hello->animateText);
    EXPECT_EQ(hello->contentDisplay->text(), "You came back!");
    EXPECT_TRUE(hello->gameObject()->activeSelf()) << "the first tap only finishes the typing";
    frames(30);
    EXPECT_EQ(hello->contentDisplay->text(), "You came back!") << "the routine stopped typing";

    tap();
    EXPECT_FALSE(hello->gameObject()->activeSelf());
    EXPECT_TRUE(node("Choose")->gameObject()->activeSelf());
}

TEST_F(PassagePlayerTest, TapsInTheTopFifthOrUnderABlockingPanelAreIgnored) {
    SceneObject* shop = engine.CreateObject("Shop", nullptr, false);
    PassagScript::shopPanel = shop;
    PassagScript* hello = play("Hello");
    tap({540, 1920 * 0.8f});  // exactly at the limit counts as the top
    EXPECT_TRUE(hello->animateText);
    shop->SetActive(true);
    tap();
    EXPECT_TRUE(hello->animateText) << "the shop is open over the story";
    shop->SetActive(false);
    tap();
    EXPECT_FALSE(hello->animateText);
}

TEST_F(PassagePlayerTest, ABranchShowsItsTextAtOnceAndItsOptionsAndIgnoresTaps) {
    PassagScript* choose = play("Choose");
    EXPECT_EQ(choose->contentDisplay->text(), "What now?");
    ASSERT_NE(choose->optionsHolder, nullptr);
    EXPECT_TRUE(choose->optionsHolder->activeSelf());
    tap();
    EXPECT_TRUE(choose->gameObject()->activeSelf()) << "a branch waits for its buttons";
    choose->SelectOption2();  // the free "Leave" option
    EXPECT_FALSE(choose->gameObject()->activeSelf());
}

TEST_F(PassagePlayerTest, ABoughtOptionLosesItsPriceTag) {
    store.SetInt("Wear the gown", 1);
    PassagScript* choose = play("Choose");
    engine.Step(1.0 / 60);  // the removal happens at the end of the frame
    EXPECT_EQ(PassagScript::PriceTagOf(*choose->options[0]), nullptr);
    EXPECT_EQ(choose->options[0]->gameObject()->parent()->childCount(), 1u);
}

TEST_F(PassagePlayerTest, ATypedBoxIsClearedWhenTheNodeIsShownAgain) {
    PassagScript* hello = play("Hello");
    tap();
    hello->gameObject()->SetActive(false);
    hello->gameObject()->SetActive(true);
    EXPECT_LE(hello->contentDisplay->text().size(), 1u);
}

}  // namespace
