// Plays a chapter of the real main scene to its end, as a patient player would: taps
// through passages, takes the first option of every choice (the second when the first
// costs more gems than there are), closes ads and confirms the change room.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/play_session.h"
#include "changeroom/game_control.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "progress/progress.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "support/scratch_folder.h"

namespace sb::testing {

inline bool shown(const SceneObject* o) { return o && o->activeInHierarchy(); }

inline void closeAds(PlaySession& s) {
    for (const auto& c : s.VisibleControls())
        if (c.label == "X") {
            std::string error;
            s.Run("press X", error);
            return;
        }
}

// A test that plays the real main scene with the bundled story, on a store in memory, its
// opening ads closed; `run` plays one headless command and fails the test when refused.
class PlayedSceneTest : public ::testing::Test {
  protected:
    static PlaySession::Options BundledStory() {
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(s.ok()) << s.error();
        closeAds(s);
    }
    void run(const std::string& command) {
        std::string error;
        ASSERT_TRUE(s.Run(command, error)) << command << ": " << error << "\n" << s.Describe();
    }
    SceneObject* find(const std::string& name) {
        return s.engine().FindObjectIncludingInactive(name);
    }

    PlaySession s{BundledStory()};
};

// A test that plays a story of its own, written as English chapter 1 (or, with `fileAlone`,
// played as a story file on its own): `Open` makes the session, `IntoChapter` closes the
// opening ads and presses Play on home and on the chapter; `run` plays one headless command
// and fails the test when it is refused.
class OwnStoryTest : public ::testing::Test {
  protected:
    void Open(const std::string& story, bool fileAlone = false) {
        stories.Write("en/CHAPTER1.txt", story);
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.storiesDir = stories.str();
        o.storyFileAlone = fileAlone;
        session = std::make_unique<PlaySession>(o);
        ASSERT_TRUE(session->ok()) << session->error();
    }
    void IntoChapter() {
        closeAds(*session);
        ASSERT_TRUE(run("press Play"));
        ASSERT_TRUE(run("press Play"));
    }
    bool run(const std::string& command) {
        std::string error;
        bool ok = session->Run(command, error);
        if (!ok) ADD_FAILURE() << command << ": " << error << "\n" << session->Describe();
        return ok;
    }
    ScratchFolder stories;
    std::unique_ptr<PlaySession> session;
};

// True when chapter index `id` reached its end; `trail` tells where it stopped otherwise.
inline bool WalkChapter(PlaySession& s, int id, std::string& trail, int maxSteps = 4000) {
    std::string error;
    for (int i = 0; i < maxSteps; ++i) {
        closeAds(s);
        MainMenuScript* menu = MainMenuScript::Instance;
        if (Progress::ChapterUnlocked(id + 1) && menu && !shown(menu->gameMenu)) return true;
        if (GameControl::Instance && shown(GameControl::Instance->changeRoom)) {
            GameControl::Instance->ContinueStory();
            s.Wait(0.05);
            continue;
        }
        PassagScript* n = ChapterScript::currentPassage;
        if (MainMenuScript::showingAd || !n || !shown(n->gameObject())) {
            s.Wait(0.1);
            continue;
        }
        trail = n->gameObject()->name();
        if (shown(n->optionsHolder)) {
            s.Run("option 1", error);
            if (menu && shown(menu->shop->shopPanel)) {
                menu->shop->CloseShopPanel();
                s.Run("option 2", error);
            }
        } else {
            s.Run("tap", error);
        }
    }
    return false;
}

// Plays on from wherever the chapter is, taking the first option of every choice and
// confirming change rooms, until the passage `name` shows its options or text; false when
// it never came.
inline bool WalkTo(PlaySession& s, const std::string& name, int maxSteps = 2000) {
    std::string error;
    for (int i = 0; i < maxSteps; ++i) {
        closeAds(s);
        if (GameControl::Instance && shown(GameControl::Instance->changeRoom)) {
            s.Run("press ConfirmButton", error);
            continue;
        }
        PassagScript* n = ChapterScript::currentPassage;
        if (MainMenuScript::showingAd || !n || !shown(n->gameObject())) {
            s.Wait(0.1);
            continue;
        }
        if (n->gameObject()->name() == name) return true;
        s.Run(shown(n->optionsHolder) ? "option 1" : "tap", error);
    }
    return false;
}

// From the home screen (or from wherever chapter 1 is) to its first change room, through
// the controls; false when the change room never opened.
inline bool OpenFirstChangeRoom(PlaySession& s) {
    std::string error;
    closeAds(s);
    MainMenuScript* menu = MainMenuScript::Instance;
    if (menu && !shown(menu->gameMenu) && !MainMenuScript::showingAd &&
        (!s.Run("press Play", error) || !s.Run("press Play", error)))
        return false;
    for (int i = 0; i < 600; ++i) {
        if (GameControl::Instance && shown(GameControl::Instance->changeRoom)) return true;
        closeAds(s);
        PassagScript* n = ChapterScript::currentPassage;
        if (MainMenuScript::showingAd || !n || !shown(n->gameObject())) {
            s.Wait(0.1);
            continue;
        }
        s.Run(shown(n->optionsHolder) ? "option 1" : "tap", error);
    }
    return false;
}

}  // namespace sb::testing
