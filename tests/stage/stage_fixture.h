// The stage scene over small in-memory characters: eight characters whose parts are plain
// 800x1600 pictures, every location's background except BANK's, and the real name sets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/stage_scene.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/services/host_channel.h"
#include "platform/services/recording_host_channel.h"
#include "platform/storage/files.h"
#include "platform/storage/memory_resources.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/resources.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/sprite_renderer.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/location_table.h"

namespace sb::testing {

// Builds the stage scene for tests out of resources held in memory, with a settings store in
// memory and a host that records its calls. SetUp resets static state, installs these three and
// fills the resources; a test then calls buildStage() once and moves time on with run(). Resources
// of a test's own go in before the stage reads them. The accessors go through RefScript::Instance,
// so they work only while a built stage exists.
inline constexpr const char* kCastNames[8] = {"Emma",   "Stephen",  "Chris", "Nick",
                                              "Nataly", "Samantha", "Simon", "Oliver"};

// A character.json in the shape of the real ones, with a ball costume when asked.
inline std::string fixtureCharacter(const std::string& name, bool ball) {
    // The file names for one costume, such as body_ball.svg for "ball". addFixtureCharacter() must
    // add pictures under the same names.
    auto costume = [](const std::string& c) {
        return R"({"arm_left": "arm_left_)" + c + R"(.svg", "body": "body_)" + c +
               R"(.svg", "arm_right": "arm_right_)" + c + R"(.svg"})";
    };
    std::string states;
    for (std::string e : {"NORMAL", "HAPPY", "SAD", "ANGRY", "THINKING"}) {
        std::string lower;
        // Shifts a capital by its distance from A, so N becomes n. This holds for A to Z only,
        // which is all the emotion names contain.
        for (char ch : e) lower += static_cast<char>(ch - 'A' + 'a');
        if (!states.empty()) states += ",";
        // The talking state loops over two frames, the open mouth and then the resting face. For
        // HAPPY these are face_happy_talk.svg and face_happy.svg.
        states += "\"" + e + R"(": {"length": 0.24, "loop": true, "tracks": {"face": ["face_)" +
                  lower + R"(_talk.svg", "face_)" + lower + R"(.svg"]}})";
        // THINKING gets no idle state. The other emotions get one named IDDLE plus the emotion,
        // and the default state IDDLENORMAL below relies on that.
        if (e != "THINKING")
            states += ",\"IDDLE" + e +
                      R"(": {"length": 4.0, "loop": true, "tracks": {"face": ["face_)" + lower +
                      R"(.svg"]}})";
    }
    return R"({"name": ")" + name +
           R"(", "pixelsPerUnit": 200, "parts": ["arm_left", "body", "arm_right", "head", "face"],
              "costumes": {"default": )" +
           costume("default") + (ball ? ", \"ball\": " + costume("ball") : std::string()) +
           R"(}, "fixed": {"head": "head.svg"},
              "animator": {"parameters": ["isTalking"], "default": "IDDLENORMAL", "states": {)" +
           states + "}}}";
}

inline void addFixtureCharacter(MemoryResources& res, const std::string& name, bool ball) {
    const std::string dir = "characters/" + name + "/";
    res.AddText(dir + "character.json", fixtureCharacter(name, ball));
    for (const char* c : {"default", "ball"}) {
        // A character without the ball costume gets no ball pictures either, in step with its
        // character.json.
        if (std::string(c) == "ball" && !ball) continue;
        for (const char* part : {"arm_left_", "body_", "arm_right_"})
            res.AddSprite(dir + part + c + ".svg", 800, 1600);
    }
    res.AddSprite(dir + "head.svg", 800, 1600);
    for (const char* e : {"normal", "happy", "sad", "angry", "thinking"}) {
        res.AddSprite(dir + "face_" + e + ".svg", 800, 1600);
        res.AddSprite(dir + "face_" + e + "_talk.svg", 800, 1600);
    }
}

class StageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an earlier test left in static state. It runs before the installs, so the
        // reset cannot undo them.
        StaticState::ResetAll();
        SettingsStore::Install(&store);
        HostChannel::Install(&host);
        Resources::Install(&res);
        // The name sets are the one resource read from the content folder; they are copied into
        // memory under the path the stage asks for.
        auto names = Files::ReadFile(STAGEBOOK_CONTENT_DIR "/scene/name_sets.json");
        ASSERT_TRUE(names.has_value());
        res.AddText("scene/name_sets.json", *names);
        for (const char* n : kCastNames)
            addFixtureCharacter(res, n, std::string(n) == "Simon" || std::string(n) == "Chris");
        for (const LocationRow& row : kLocationTable)
            if (row.keyword != "BANK")
                res.AddSprite("BGS/" + std::string(row.keyword) + ".svg", 2200, 2000);
    }
    void TearDown() override {
        // The installed objects are members of this fixture and go away with it, so the static
        // pointers to them are cleared first.
        Resources::Install(nullptr);
        HostChannel::Install(nullptr);
        SettingsStore::Install(nullptr);
        StaticState::ResetAll();
    }

    // Builds the stage for a screen of this size, one frame in.
    RefScript& buildStage(Vec2 screen = {1080, 1920}) {
        engine.SetScreenSize(screen);
        BuildStageScene(engine.sceneRoot());
        engine.Step(kFrame);
        // The menu's own start (its interstitial, the first gems) is not the stage's doing.
        host.Clear();
        // The baseline for tests that count flushes: building the stage may flush too, and that is
        // not theirs to count.
        flushesAtStart = store.FlushCount();
        return *RefScript::Instance;
    }
    void run(double seconds, double dt = kFrame) {
        // The small margin absorbs rounding in the sum of the steps, which could otherwise add a
        // frame. A duration between two frames is rounded up: 0.12 s at 0.05 s a frame runs three
        // frames. Zero runs none.
        for (double t = 0; t < seconds - 1e-9; t += dt) engine.Step(dt);
    }
    SceneObject* camera() const { return RefScript::Instance->mainCam; }
    // The name of the background shown, "" for none.
    std::string background() const {
        SpriteRenderer* r = RefScript::Instance->thisRend;
        return r && r->sprite ? r->sprite->path : "";
    }

    static constexpr double kFrame = 0.05;
    int flushesAtStart = 0;
    Engine engine;
    MemoryResources res;
    MemorySettingsStore store;
    RecordingHostChannel host;
};

}  // namespace sb::testing
