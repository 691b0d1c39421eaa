// The real main scene, built headless over the content folder and the generated chapter
// templates, with an in-memory store, a manual clock, a recording browser and a recording
// host. Fixed frame steps; every test starts from a fresh process state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/main_scene.h"
#include "menus/chapter_list.h"
#include "menus/main_menu_script.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/manual_clock.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/services/browser.h"
#include "platform/services/host_channel.h"
#include "platform/services/recording_browser.h"
#include "platform/services/recording_host_channel.h"
#include "platform/storage/files.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/layered_resources.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/resources.h"
#include "platform/storage/settings_store.h"
#include "platform/text/date_time.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "story/chapter_control.h"
#include "support/scratch_folder.h"

namespace sb::testing {

class MainSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        SettingsStore::Install(&store);
        Clock::Install(&clock);
        Browser::Install(&browser);
        Resources::Install(&resources);
        // The scene makes its native-ads folder in the data folder: never the user's.
        Files::SetPersistentDataPath(data.str());
        engine.SetScreenSize({1080, 1920});
    }
    void TearDown() override {
        HostChannel::Install(nullptr);
        Resources::Install(nullptr);
        Browser::Install(nullptr);
        Clock::Install(nullptr);
        SettingsStore::Install(nullptr);
        Files::SetPersistentDataPath("");
        StaticState::ResetAll();
    }

    ScratchFolder data;

    // Builds the scene and runs its first frame (the opening sequence).
    MainMenuScript& build() {
        BuildMainScene(engine.sceneRoot());
        engine.Step(kFrame);
        return *MainMenuScript::Instance;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) engine.Step(kFrame);
    }
    // An object by name, or by a path whose first part is found by name: "TimerPanel/Box".
    SceneObject* find(std::string_view path) const {
        auto cut = path.find('/');
        SceneObject* first = engine.FindObjectIncludingInactive(path.substr(0, cut));
        if (!first || cut == std::string_view::npos) return first;
        return first->Find(path.substr(cut + 1));
    }
    bool shown(std::string_view name) const {
        SceneObject* o = find(name);
        return o && o->activeInHierarchy();
    }
    // Presses a button as the player would, by a tap at its centre: the tap reaches what the
    // hit-test finds there (the topmost control), so a button covered by a panel, drawn off
    // its place or hidden is not pressed; false when the tap does not press this button.
    bool press(SceneObject* o) {
        auto* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b || !o->activeInHierarchy()) return false;
        const Vec3 centre = o->position();
        for (SceneObject* hit = engine.ObjectAt({centre.x, centre.y}); hit; hit = hit->parent())
            for (auto& c : hit->components())
                if (c->HandlesClick()) return c.get() == b && b->Press();
        return false;
    }
    bool press(std::string_view path) { return press(find(path)); }
    SceneObject* chapterButton(int index) const {
        return MainMenuScript::Instance->chapters->chapterButtons.at(index);
    }
    bool partShown(int index, const char* part) const {
        SceneObject* o = chapterButton(index)->Find(part);
        return o && o->activeSelf();
    }
    // Marks chapter `index` unlocked with its unlock moment `fromNow` away.
    void unlock(int index, TimeSpan fromNow) {
        Progress::SetChapterUnlocked(index);
        Progress::SetChapterUnlockTime(index, DateTime::Now() + fromNow);
    }

    static constexpr double kFrame = 0.05;
    Engine engine;
    MemorySettingsStore store;
    ManualClock clock{*DateTime::FromUtc(2024, 5, 14, 9, 30, 0)};
    RecordingBrowser browser;
    FolderResources content{STAGEBOOK_CONTENT_DIR};
    FolderResources generated{STAGEBOOK_GENERATED_CONTENT_DIR};
    LayeredResources resources{{&generated, &content}};
};

}  // namespace sb::testing
