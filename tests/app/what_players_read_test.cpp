// What a player reads on the screens around the story: the loading screen in the saved
// language, the story's video button saying what it gives, the speaker's tag clear of the
// text at every text size, and a build without its chapters saying what is missing.
#include <gtest/gtest.h>

#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "localisation/text_manager.h"
#include "menus/main_scene_fixture.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/ui.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

// `fromLaunch` picks between the loading screen and the main scene as the starting point. The
// store is not owned here and has to outlive the session.
PlaySession::Options bundled(SettingsStore* store, bool fromLaunch) {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.startOnLoadingScreen = fromLaunch;
    o.store = store;
    return o;
}

// Splits the path at its first slash: for "ContinueBtn/Label" the scene is searched for
// ContinueBtn, hidden objects included, and Label is then looked up beneath it. A path without a
// slash names the object itself. A missing object or text gives "(none)", which shows up in the
// failure message.
std::string textAt(PlaySession& s, const std::string& path) {
    auto cut = path.find('/');
    SceneObject* o = s.engine().FindObjectIncludingInactive(path.substr(0, cut));
    if (o && cut != std::string::npos) o = o->Find(path.substr(cut + 1));
    const Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text() : "(none)";
}

}  // namespace

TEST(WhatPlayersRead, TheLoadingScreenSpeaksTheSavedLanguage) {
    struct Case {
        const char* catalogue;
        const char* continueLabel;  // as the catalogue has it, before shaping
        bool rightToLeft;
    };
    const Case cases[] = {
        {"", "Continue", false},  // a first start: the designed English
        {"local_de", "Weiter", false},
        {"local_ar", "تابع", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalogue);
        MemorySettingsStore store;
        // The empty catalogue leaves the setting unwritten, as on a first start, instead of
        // storing an empty language name.
        if (*c.catalogue) store.SetString("UsedLanguage", c.catalogue);
        PlaySession s(bundled(&store, true));
        ASSERT_TRUE(s.ok()) << s.error();
        // The label holds Arabic already shaped for drawing, so the catalogue's plain text must go
        // through the same shaper before the two can be equal.
        const std::string expected =
            c.rightToLeft ? ArabicFixer::Fix(c.continueLabel, false, true) : c.continueLabel;
        EXPECT_EQ(textAt(s, "ContinueBtn/Label"), expected);
        if (*c.catalogue) EXPECT_NE(textAt(s, "ContinueBtn/Hint"), "Tap to begin your story");
    }
}

TEST(WhatPlayersRead, TheStorysVideoButtonSaysWhatItGives) {
    MemorySettingsStore store;
    PlaySession s(bundled(&store, false));
    ASSERT_TRUE(s.ok()) << s.error();
    sb::testing::closeAds(s);
    // The session is still outside any chapter here, so the lookup has to include inactive
    // objects.
    SceneObject* video = s.engine().FindObjectIncludingInactive("WatchVideoButton");
    ASSERT_NE(video, nullptr);
    SceneObject* gives = video->Find("Reward");
    ASSERT_NE(gives, nullptr);
    EXPECT_TRUE(gives->Find("Gem"));
    EXPECT_EQ(gives->Find("Text")->GetComponent<Text>()->text(), "+1");
}

TEST(WhatPlayersRead, TheSpeakersTagKeepsAGapToTheFirstLineAtEveryTextSize) {
    // A new store and session for each size, so neither the setting nor the place in the story
    // carries over.
    for (int size : {100, 125, 150}) {
        SCOPED_TRACE(size);
        MemorySettingsStore store;
        PlaySession s(bundled(&store, false));
        ASSERT_TRUE(s.ok()) << s.error();
        sb::testing::closeAds(s);
        std::string error;
        // Set before the chapter is opened, so the passages come up with this size already chosen.
        ASSERT_TRUE(s.Run("set text-size " + std::to_string(size), error)) << error;
        // The two Plays go from home through the chapter list into the story. The waits let each
        // screen settle before the next jump and before positions are measured.
        for (const char* c : {"press Play", "press Play", "wait 4", "go NoteScene", "wait 4",
                              "go GuitarCast", "wait 1"})
            ASSERT_TRUE(s.Run(c, error)) << c << ": " << error;
        sb::testing::closeAds(s);
        PassagScript* node = ChapterScript::currentPassage;
        // An ASSERT, because the lines below follow these pointers, and a hidden tag would make
        // the measurement meaningless.
        ASSERT_TRUE(node && node->charNameDisplay &&
                    node->charNameDisplay->gameObject()->activeInHierarchy())
            << s.Describe();
        SceneObject* tag = node->charNameDisplay->gameObject()->parent();
        SceneObject* text = node->contentDisplay->gameObject();
        // Positions are taken as centres with y growing upwards, so half the height is subtracted
        // for the tag's bottom and added for the text's top. A tag at y 100 and 40 high ends at
        // 80; text at y 0 and 140 high starts at 70; the gap of 10 just passes.
        const float tagBottom = tag->position().y - tag->size().y / 2;
        const float firstLineTop = text->position().y + text->size().y / 2;
        EXPECT_GE(tagBottom - firstLineTop, 10.0f);
    }
}

namespace sb::testing {
namespace {

// A build whose chapter templates are all missing: the content folder alone.
class WithoutChapters : public MainSceneTest {
  protected:
    // The base set-up runs first and this install comes after it, so the reduced resources are the
    // ones in place when the test calls `build`.
    void SetUp() override {
        MainSceneTest::SetUp();
        Resources::Install(&contentOnly);
    }
    // A single layer, pointing at the fixture's own `content`. The base class is constructed
    // before this member, so the address is valid here.
    LayeredResources contentOnly{{&content}};
};

// A missing template must leave no current chapter and bring up the panel about missing data, not
// the one about a language. `shown` takes a name here: it is the fixture's, not the helper for
// scene objects in story_walk.h.
TEST_F(WithoutChapters, StartingAChapterSaysTheGamesDataIsMissing) {
    build();
    ChapterControl::Instance->StartChapter(0);
    EXPECT_EQ(ChapterControl::Instance->currentChapter, nullptr);
    EXPECT_TRUE(shown("DataMissingPanel"));
    EXPECT_FALSE(shown("NotAvailablePanel")) << "it is no language's fault";
    SceneObject* text = find("DataMissingPanel/Box/Text");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetComponent<Text>()->text().find("missing"), std::string::npos);
}

}  // namespace
}  // namespace sb::testing
