// The audio manager over the silent backend: music switching, temporary music and the one
// remembered clip, ringing cues, effects, the on/off switch, the single instance, the
// change room's music, the clip table, and the clips the game's content names.
#include "stage/audio_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "frontend/sdl/mixer_backend.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/memory_resources.h"
#include "stage/changeroom_sound_control.h"
#include "story/location_table.h"
#include "support/scoped_env.h"

using namespace sb;

namespace {

// Drives the audio manager over a backend that records voices against the engine's clock, so the
// tests read which clips sound, when they started and whether they are muted. The fixture writes a
// clip table in memory, installs it and the backend before a manager is made, and steps the engine
// to let cues and effects run out. Further down, one test loads the game's real content, and the
// last ones run the SDL mixer, first with no device and then on SDL's dummy device, where sounds
// are made in real time and the tests wait or pump for them.
const char* const kMusicSlots[] = {
    "mainMenuAudio",    "changeroomBgMusic", "suspensfulAudio", "bostonAudio",      "libraryAudio",
    "coffePlaceAudio",  "roomDAudio",        "foodfestAudio",   "bostonNightAudio", "roomnAudio",
    "streetNightAudio", "cafebAudio",        "bankAudio",       "SHomeAudio",
};
// Kept apart from the music because cues sound beside it and end by themselves; one cue replaces
// another.
const char* const kCueSlots[] = {"ringingSound", "outgoingSound", "schoolRingSound",
                                 "knockingSound"};
const char* const kEffectSlots[] = {"clickSound", "textClickSound"};

// What each operation plays, by the slot (and, in the fixture, the clip) name.
const std::pair<const char*, const char*> kPlays[] = {
    {"PlayMainMenuMusic", "mainMenuAudio"},
    {"PlayBostonMusic", "bostonAudio"},
    {"PlayLibraryMusic", "libraryAudio"},
    {"PlayCoffeePlaceMusic", "coffePlaceAudio"},
    {"PlayRoomDMusic", "roomDAudio"},
    {"PlayFoodFestNMusic", "foodfestAudio"},
    {"PlayBostonNightMusic", "bostonNightAudio"},
    {"PlayRoomN2Music", "roomnAudio"},
    {"PlayStreetNightMusic", "streetNightAudio"},
    {"PlayCafeBMusic", "cafebAudio"},
    {"PlayBANKMusic", "bankAudio"},
    {"PlaySHomeMusic", "SHomeAudio"},
    {"PlaySuspensfulMusic", "suspensfulAudio"},
    {"PlayChangeroomBgMusic", "changeroomBgMusic"},
    {"PlayRingingSound", "ringingSound"},
    {"PlayOutgoingSound", "outgoingSound"},
    {"PlaySchoolRingSound", "schoolRingSound"},
    {"PlayKnockingSound", "knockingSound"},
    {"PlayClickSound", "clickSound"},
    {"PlayTextClickSound", "textClickSound"},
};

// A clip table in which every slot holds a clip named like the slot: music loops, cues
// last two seconds, effects a quarter of a second.
void addFixture(MemoryResources& r) {
    // Both strings collect the inside of a JSON object, comma-separated, and are spliced into
    // audio.json at the end.
    std::string clips, slots;
    // Stores the score and adds its table entry together, so a clip cannot be listed without its
    // file. For flip1 that is the file Sounds/flip1.score and the pair "flip1":
    // "Sounds/flip1.score".
    auto add = [&](const std::string& name, const char* score) {
        r.AddText("Sounds/" + name + ".score", score);
        clips += (clips.empty() ? "" : ",") + ("\"" + name + "\": \"Sounds/" + name + ".score\"");
    };
    // At tempo 60 a beat lasts one second, so loop 8 makes an 8 second piece, A5:2 a 2 second cue
    // and C6:1/4 a quarter-second effect. The tests on timing and on clip length count on these
    // numbers, and tail 0 keeps anything from being added to them.
    for (const char* s : kMusicSlots) add(s, "tempo 60\nloop 8\nvoice v bass\nv: C2:8\n");
    for (const char* s : kCueSlots) add(s, "tempo 60\ntail 0\nvoice v ring\nv: A5:2\n");
    for (const char* s : kEffectSlots) add(s, "tempo 60\ntail 0\nvoice v click\nv: C6:1/4\n");
    // These four get no slot of their own: the flips go into the flipSnds list below, and extra
    // stays reachable by name only.
    for (const char* s : {"flip1", "flip2", "flip3", "extra"})
        add(s, "tempo 60\ntail 0\nvoice v swish\nv: C6:1/4\n");
    // Takes the array by reference with its size, as the three slot arrays differ in length.
    auto fill = [&](const auto& names) {
        for (const char* s : names)
            slots += (slots.empty() ? "" : ",") + ("\"" + std::string(s) + "\": \"" + s + "\"");
    };
    fill(kMusicSlots);
    fill(kCueSlots);
    fill(kEffectSlots);
    // The three sources get different volumes, so a setting applied to the wrong source shows up.
    // The table is stored as audio.json, while the manager asks for it as audio.
    r.AddText("audio.json",
              "{\"sources\": {\"musicAsrc\": {\"loop\": true, \"volume\": 0.6},"
              " \"effectsAsrc\": {\"loop\": false, \"volume\": 0.9},"
              " \"ringingAsrc\": {\"loop\": false, \"volume\": 0.75}},"
              " \"clips\": {" +
                  clips +
                  "},"
                  " \"slots\": {" +
                  slots + ", \"flipSnds\": [\"flip1\", \"flip2\", \"flip3\"]}}");
}

// The engine is declared first and therefore destroyed last, when the backend and the resources
// are already gone. TearDown has to uninstall both before that, or the globals would still point
// at dead members.
class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before anything else so that AudioManager::Instance is empty; otherwise manager()
        // could hand back a pointer from an earlier test's engine.
        StaticState::ResetAll();
        addFixture(resources);
        Resources::Install(&resources);
        AudioBackend::Install(&backend);
    }
    void TearDown() override {
        AudioBackend::Install(nullptr);
        Resources::Install(nullptr);
    }

    AudioManager* manager() {
        // Made on first use, not in SetUp, so a test can capture the log beforehand, load a
        // different table, or run with no manager at all.
        if (!AudioManager::Instance) AudioManager::Create(engine.sceneRoot(), "audio");
        return AudioManager::Instance;
    }
    // A manager with audio switched on, as the main menu leaves it.
    AudioManager* enabled() {
        AudioManager* m = manager();
        m->EnableAudio();
        return m;
    }
    void step(double seconds = 1.0 / 60) {
        // Turns seconds into whole 60 Hz frames, rounded, and at least one: 0.1 gives 6 frames,
        // 2.5 gives 150, and the default gives 1.
        for (int i = 0, n = std::max(1, static_cast<int>(seconds * 60 + 0.5)); i < n; ++i)
            engine.Step(1.0 / 60);
    }
    std::vector<std::string> playing() const {
        std::vector<std::string> clips = backend.playingClips();
        // Sorted so that expected lists can be written alphabetically whatever order the voices
        // started in. Duplicates stay, which lets the click test count two of the same clip.
        std::sort(clips.begin(), clips.end());
        return clips;
    }
    std::vector<const SilentAudioBackend::Voice*> voicesOf(const std::string& clip) const {
        std::vector<const SilentAudioBackend::Voice*> out;
        // The pointers lead into the backend's own list, so use them before another sound is
        // played. The list's order is kept, and the tests take back() as the voice started last.
        for (const auto& v : backend.voices())
            if (v.clip == clip) out.push_back(&v);
        return out;
    }
    using Clips = std::vector<std::string>;

    Engine engine;
    SilentAudioBackend backend;
    MemoryResources resources;
};

}  // namespace

// ---------------------------------------------------------------- one manager

TEST_F(AudioManagerTest, TheFirstManagerIsPublishedAndOutlivesSceneLoads) {
    engine.RegisterScene("main", [](SceneObject& root) { AudioManager::Create(root, "audio"); });
    engine.RegisterScene("other", [](SceneObject&) {});
    engine.LoadScene("main");
    AudioManager* first = AudioManager::Instance;
    ASSERT_TRUE(first);
    // Being under the persistent root is what carries the manager, and the music it plays, through
    // the scene loads below.
    EXPECT_EQ(first->gameObject()->parent(), &engine.persistentRoot());
    first->EnableAudio();
    first->PlayBostonMusic();
    step();

    engine.LoadScene("other");
    step();
    EXPECT_EQ(AudioManager::Instance, first);
    EXPECT_EQ(playing(), Clips{"bostonAudio"});

    // The main scene again brings a second manager, which removes itself.
    engine.LoadScene("main");
    // The duplicate is counted only after a frame has run, which leaves its removal time to take
    // effect.
    step();
    EXPECT_EQ(AudioManager::Instance, first);
    // Instance alone would not reveal a second manager left behind under the persistent root, so
    // the objects there are counted.
    int managers = 0;
    for (const auto& child : engine.persistentRoot().children())
        if (child->GetComponent<AudioManager>()) ++managers;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(engine.FindObject("AudioManager"), first->gameObject());
    EXPECT_EQ(playing(), Clips{"bostonAudio"});
    EXPECT_EQ(voicesOf("bostonAudio").size(), 1u) << "the music never restarted";
}

TEST_F(AudioManagerTest, ASecondManagerInsideAnotherObjectLeavesThatObjectInItsScene) {
    AudioManager* first = manager();
    SceneObject* holder = engine.CreateObject("Holder");
    // The duplicate sits inside Holder here. Had it made itself persistent before noticing the
    // first manager, it could have dragged Holder out of its scene.
    AudioManager::Create(*holder, "audio");
    step();
    EXPECT_EQ(AudioManager::Instance, first);
    EXPECT_EQ(holder->parent(), &engine.sceneRoot()) << "the doomed duplicate moved nothing";
    EXPECT_EQ(holder->childCount(), 0u);
}

TEST_F(AudioManagerTest, ResettingTheProcessForgetsTheManager) {
    ASSERT_TRUE(manager());
    // The engine and its objects are still alive at this point, so the pointer is emptied by the
    // reset and not by the manager's destruction.
    StaticState::ResetAll();
    EXPECT_EQ(AudioManager::Instance, nullptr);
}

// ---------------------------------------------------------------- music

TEST_F(AudioManagerTest, AudioStaysOffUntilItIsEnabled) {
    // Uses manager() and not enabled(), since the state before the first EnableAudio is what is
    // tested.
    AudioManager* m = manager();
    EXPECT_FALSE(m->isAudioOn);
    for (const auto& [operation, clip] : kPlays) {
        // The message must still be answered: true with silence means the operation was found and
        // declined, while a misspelt name would also be silent.
        EXPECT_TRUE(m->gameObject()->SendMessage(operation)) << operation;
        EXPECT_TRUE(playing().empty()) << operation << " played " << clip;
    }
}

TEST_F(AudioManagerTest, EveryOperationAnswersToItsName) {
    AudioManager* m = enabled();
    for (const auto& [operation, clip] : kPlays) {
        // Keeps a cue from one round out of the next. Music goes on under cues and clicks, which
        // is why the check below looks for the clip among those playing and does not compare the
        // whole list.
        m->StopRinging();
        ASSERT_TRUE(m->ReceiveMessage(operation, "")) << operation;
        Clips now = playing();
        EXPECT_NE(std::find(now.begin(), now.end(), clip), now.end()) << operation;
    }
    for (const char* operation : {"StopSuspensfulMusic", "StopChangeroomBgMusic", "StopRinging",
                                  "PlayPageFlipSounds", "MuteAudio", "EnableAudio"})
        EXPECT_TRUE(m->ReceiveMessage(operation, "")) << operation;
}

TEST_F(AudioManagerTest, AskingForTheMusicThatPlaysDoesNotRestartIt) {
    AudioManager* m = enabled();
    m->PlayCoffeePlaceMusic();  // the coffee place...
    step(2);
    m->PlayCoffeePlaceMusic();  // ...and the restaurant, which shares its music
    step();
    auto voices = voicesOf("coffePlaceAudio");
    ASSERT_EQ(voices.size(), 1u);
    // The clock stood at 0 for the first request and at 2 for the second, so a restart would show
    // a start of 2.
    EXPECT_DOUBLE_EQ(voices[0]->start, 0.0);
    EXPECT_EQ(playing(), Clips{"coffePlaceAudio"});
}

TEST_F(AudioManagerTest, NewMusicStopsTheOldAndStartsFromItsBeginning) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    // Moves the clock to 3, so a voice started now can be told from one that began at 0 with the
    // first music.
    step(3);
    m->PlayLibraryMusic();
    EXPECT_EQ(playing(), Clips{"libraryAudio"});
    ASSERT_EQ(voicesOf("libraryAudio").size(), 1u);
    EXPECT_DOUBLE_EQ(voicesOf("libraryAudio")[0]->start, engine.time());
    EXPECT_TRUE(voicesOf("libraryAudio")[0]->loop) << "the music source loops";
}

TEST_F(AudioManagerTest, WhileOffMusicRequestsAreIgnoredAndEnableBringsBackTheOldClip) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    m->MuteAudio();
    EXPECT_TRUE(playing().empty());
    m->PlayLibraryMusic();
    m->PlaySuspensfulMusic();
    m->PlayChangeroomBgMusic();
    EXPECT_TRUE(playing().empty());
    // A request made while off does not even change the source's clip. EnableAudio plays whatever
    // clip the source holds, so the three requests above leave no trace.
    EXPECT_EQ(m->musicAsrc->clip, m->bostonAudio) << "the music source keeps its old clip";

    step(2);
    m->EnableAudio();
    EXPECT_EQ(playing(), Clips{"bostonAudio"}) << "not the library: that waits for a new switch";
    EXPECT_DOUBLE_EQ(voicesOf("bostonAudio").back()->start, engine.time());
    m->PlayLibraryMusic();
    EXPECT_EQ(playing(), Clips{"libraryAudio"});
}

TEST_F(AudioManagerTest, EnableStartsTheMusicAgainEvenWhenItWasOn) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    step(2);
    // Enabling is not a no-op when audio is already on: the music gets a new start at time 2
    // instead of keeping 0. A caller that enables twice will cut the music back to its beginning.
    m->EnableAudio();
    EXPECT_EQ(playing(), Clips{"bostonAudio"});
    EXPECT_DOUBLE_EQ(voicesOf("bostonAudio").back()->start, engine.time());
}

// ---------------------------------------------------------------- temporary music

TEST_F(AudioManagerTest, TemporaryMusicGivesBackWhatPlayedBefore) {
    const std::pair<const char*, const char*> kinds[] = {
        {"PlaySuspensfulMusic", "StopSuspensfulMusic"},
        {"PlayChangeroomBgMusic", "StopChangeroomBgMusic"},
    };
    for (const auto& [start, end] : kinds) {
        AudioManager* m = enabled();
        m->PlayBANKMusic();
        // The operations are sent by name so that both pairs pass through the same checks.
        m->ReceiveMessage(start, "");
        m->ReceiveMessage(start, "");  // twice: what is remembered stays the bank's music
        EXPECT_NE(playing(), Clips{"bankAudio"}) << start;
        m->ReceiveMessage(end, "");
        EXPECT_EQ(playing(), Clips{"bankAudio"}) << end;
    }
}

TEST_F(AudioManagerTest, OneRememberedClipServesSuspenseAndTheChangeRoom) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    m->PlaySuspensfulMusic();
    EXPECT_EQ(playing(), Clips{"suspensfulAudio"});

    // Only one clip is remembered. Suspense stored boston; opening the change room now stores
    // suspense over it, so boston is lost. Closing the room plays suspense, and ending the
    // suspense then gives back suspense itself.
    m->PlayChangeroomBgMusic();  // the change room opens during the suspense
    EXPECT_EQ(playing(), Clips{"changeroomBgMusic"});
    m->StopChangeroomBgMusic();
    EXPECT_EQ(playing(), Clips{"suspensfulAudio"}) << "closing it brings the suspense back";

    step(2);
    // The clip's name would look the same after a restart, so the voice's id is kept to prove that
    // the same voice goes on.
    const int suspense = voicesOf("suspensfulAudio").back()->id;
    m->StopSuspensfulMusic();
    EXPECT_EQ(playing(), Clips{"suspensfulAudio"}) << "the remembered clip is already current";
    EXPECT_EQ(voicesOf("suspensfulAudio").back()->id, suspense) << "and it plays on, not again";

    m->PlayLibraryMusic();  // only the next switch ends it
    EXPECT_EQ(playing(), Clips{"libraryAudio"});
}

TEST_F(AudioManagerTest, EndingTemporaryMusicThatNeverStartedGivesBackTheLastRemembered) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    m->PlaySuspensfulMusic();
    m->StopSuspensfulMusic();
    m->PlayLibraryMusic();
    // Giving boston back did not clear the remembered clip, and ordinary music such as the
    // library's does not replace it. The change room's end therefore brings boston back, though
    // the room was never opened.
    m->StopChangeroomBgMusic();
    EXPECT_EQ(playing(), Clips{"bostonAudio"});
}

TEST_F(AudioManagerTest, EndingTemporaryMusicWithNothingRememberedFallsSilent) {
    for (const char* end : {"StopSuspensfulMusic", "StopChangeroomBgMusic"}) {
        // Each round needs a manager that has remembered nothing. The reset empties Instance, so
        // the one made in the new engine is the first and not a duplicate that removes itself; the
        // installs are then repeated.
        StaticState::ResetAll();
        Resources::Install(&resources);
        AudioBackend::Install(&backend);
        Engine fresh;
        AudioManager* m = AudioManager::Create(fresh.sceneRoot(), "audio");
        m->EnableAudio();
        m->PlayBostonMusic();
        // What is given back is a null clip, and switching to it stops boston and leaves the
        // source empty.
        m->ReceiveMessage(end, "");
        EXPECT_TRUE(playing().empty()) << end;
        EXPECT_EQ(m->musicAsrc->clip, nullptr) << end;
    }
}

// ---------------------------------------------------------------- ringing cues

TEST_F(AudioManagerTest, ARingingCueReplacesTheOneStillSounding) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    m->PlayRingingSound();
    // The ringing lasts two seconds and is half done, so its absence below comes from being
    // replaced and not from having ended.
    step(1);
    m->PlayKnockingSound();
    EXPECT_EQ(playing(), (Clips{"bostonAudio", "knockingSound"}));
    step(1);
    m->PlayKnockingSound();  // the same cue again starts from its beginning
    EXPECT_EQ(playing(), (Clips{"bostonAudio", "knockingSound"}));
    ASSERT_FALSE(voicesOf("knockingSound").empty());
    EXPECT_DOUBLE_EQ(voicesOf("knockingSound").back()->start, engine.time());
    // The second knock started at time 2 and ends at 4; this step runs the clock to 4.5. The
    // looping music is all that remains.
    step(2.5);
    EXPECT_EQ(playing(), Clips{"bostonAudio"}) << "a cue ends by itself";
}

TEST_F(AudioManagerTest, StopRingingStopsEveryRingingCueAndNothingElse) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    for (const char* cue :
         {"PlayRingingSound", "PlayOutgoingSound", "PlaySchoolRingSound", "PlayKnockingSound"}) {
        m->ReceiveMessage(cue, "");
        // Two means the music and this cue. A cue surviving from the round before would make it
        // three.
        EXPECT_EQ(playing().size(), 2u) << cue;
        m->StopRinging();
        EXPECT_EQ(playing(), Clips{"bostonAudio"}) << cue;
    }
    m->MuteAudio();
    m->StopRinging();  // with audio off it is still allowed
    EXPECT_TRUE(playing().empty());
}

// ---------------------------------------------------------------- effects

TEST_F(AudioManagerTest, ClicksOverlapInsteadOfCuttingEachOther) {
    AudioManager* m = enabled();
    m->PlayClickSound();
    // Six frames, about 0.1 of the first click's 0.25 seconds, so it is still sounding when the
    // next two start.
    step(0.1);
    m->PlayClickSound();
    m->PlayTextClickSound();
    EXPECT_EQ(playing(), (Clips{"clickSound", "clickSound", "textClickSound"}));
    m->MuteAudio();
    // Lets the three earlier effects run out, because muting does not stop them. Any voice found
    // afterwards would have to be a new one.
    step(1);
    m->PlayClickSound();
    m->PlayTextClickSound();
    EXPECT_TRUE(playing().empty()) << "clicks ask whether audio is on";
}

TEST_F(AudioManagerTest, PageFlipsPlayWhileOffButMuted) {
    AudioManager* m = enabled();
    m->MuteAudio();
    // Flips do not ask isAudioOn as clicks do. A voice really starts, and it is silent only
    // because the effects source is muted.
    m->PlayPageFlipSounds();
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_TRUE(backend.voices().back().muted);
    m->EnableAudio();
    m->PlayPageFlipSounds();
    EXPECT_FALSE(backend.voices().back().muted);
}

TEST_F(AudioManagerTest, PageFlipsPickEveryClipAlike) {
    AudioManager* m = enabled();
    // A fixed seed makes the counts the same on every run.
    Random::Seed(11);
    std::map<std::string, int> picks;
    for (int i = 0; i < 600; ++i) {
        m->PlayPageFlipSounds();
        ++picks[backend.voices().back().clip];
    }
    ASSERT_EQ(picks.size(), 3u);
    // 600 picks over three clips average 200 each, with a standard deviation near 11.5, so 50
    // leaves ample room for an even choice and still catches a skewed one. A clip that is never
    // picked already fails the size check above.
    for (const auto& [clip, count] : picks) EXPECT_NEAR(count, 200, 50) << clip;
}

TEST_F(AudioManagerTest, PageFlipsWithOneClipAlwaysPlayIt) {
    AudioManager* m = enabled();
    // With a single clip the random choice has one valid index; twenty tries would expose a range
    // that reaches past it.
    m->flipSnds = {m->FindClip("extra")};
    for (int i = 0; i < 20; ++i) {
        m->PlayPageFlipSounds();
        EXPECT_EQ(backend.voices().back().clip, "extra");
    }
}

TEST_F(AudioManagerTest, PageFlipsWithNoClipsSayItAndPlayNothing) {
    AudioManager* m = enabled();
    // An empty list gives the random choice nothing to choose from, so this case has to be caught
    // before the pick and reported.
    m->flipSnds.clear();
    LogCapture log;
    m->PlayPageFlipSounds();
    EXPECT_TRUE(log.Contains("PlayPageFlipSounds: flipSnds holds no clip"));
    EXPECT_TRUE(playing().empty());
}

// ---------------------------------------------------------------- the switch

TEST_F(AudioManagerTest, MuteStopsMusicAndCuesAndMutesEffects) {
    AudioManager* m = enabled();
    m->PlayBostonMusic();
    m->PlayRingingSound();
    // The clip lasts a quarter of a second, but this test never steps the engine, so it is still
    // sounding at the last check.
    m->effectsAsrc->PlayOneShot(m->FindClip("extra"));  // an effect, still sounding
    m->MuteAudio();
    EXPECT_FALSE(m->isAudioOn);
    EXPECT_EQ(playing(), Clips{"extra"}) << "only the effect goes on, muted";
    EXPECT_TRUE(voicesOf("extra").back()->muted);
    // The three sources are handled differently. Music is stopped and keeps its clip for
    // EnableAudio; cues are stopped and their source muted; effects are muted and run on.
    EXPECT_FALSE(m->musicAsrc->mute()) << "music is stopped, not muted";
    EXPECT_TRUE(m->effectsAsrc->mute());
    EXPECT_TRUE(m->ringingAsrc->mute());

    m->EnableAudio();
    EXPECT_TRUE(m->isAudioOn);
    EXPECT_FALSE(m->effectsAsrc->mute());
    EXPECT_FALSE(m->ringingAsrc->mute());
    EXPECT_FALSE(voicesOf("extra").back()->muted) << "the effect is heard again";
    EXPECT_EQ(playing(), (Clips{"bostonAudio", "extra"}));
    // A cue started after enabling must not inherit the mute left on the ringing source.
    m->PlayKnockingSound();
    EXPECT_FALSE(backend.voices().back().muted);
}

TEST_F(AudioManagerTest, AnEmptySlotMakesItsOperationSilent) {
    AudioManager* m = enabled();
    m->bostonAudio = nullptr;
    m->knockingSound = nullptr;
    m->clickSound = nullptr;
    // Real sounds are started on the music and ringing sources first, so the empty slots have
    // something to silence: a null clip must stop the old sound, not be skipped.
    m->PlayLibraryMusic();
    m->PlayRingingSound();
    m->PlayBostonMusic();
    m->PlayKnockingSound();
    m->PlayClickSound();
    EXPECT_TRUE(playing().empty()) << "the sources got no clip and play nothing";
    m->PlayLibraryMusic();
    EXPECT_EQ(playing(), Clips{"libraryAudio"});
}

// ---------------------------------------------------------------- the change room

TEST_F(AudioManagerTest, TheChangeRoomPlaysItsMusicWhileItIsShown) {
    AudioManager* m = enabled();
    m->PlayRoomDMusic();
    // Created inactive, so adding the component does not start the music; that waits for
    // SetActive(true).
    SceneObject* changeRoom = engine.CreateObject("changeRoom", nullptr, false);
    changeRoom->AddComponent<ChangeroomSoundControl>();
    EXPECT_EQ(playing(), Clips{"roomDAudio"});
    changeRoom->SetActive(true);
    EXPECT_EQ(playing(), Clips{"changeroomBgMusic"});
    changeRoom->SetActive(false);
    EXPECT_EQ(playing(), Clips{"roomDAudio"});
}

TEST_F(AudioManagerTest, AChangeRoomWithoutAManagerStaysSilent) {
    LogCapture log;
    // No manager() call comes before this, so Instance is null. The object is active, and both
    // showing and hiding have to cope with that.
    SceneObject* changeRoom = engine.CreateObject("changeRoom");
    changeRoom->AddComponent<ChangeroomSoundControl>();
    changeRoom->SetActive(false);
    EXPECT_TRUE(
        log.Contains("ChangeroomSoundControl: no AudioManager, the change room stays silent"));
    EXPECT_TRUE(playing().empty());
}

// ---------------------------------------------------------------- the clip table

TEST_F(AudioManagerTest, TheClipTableFillsTheSlotsAndTheSources) {
    // Set up before the manager is made, since faults in the table are logged while it loads.
    LogCapture log;
    AudioManager* m = manager();
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_TRUE(m->musicAsrc->loop);
    EXPECT_FLOAT_EQ(m->musicAsrc->volume, 0.6f);
    EXPECT_FALSE(m->effectsAsrc->loop);
    EXPECT_FLOAT_EQ(m->ringingAsrc->volume, 0.75f);
    ASSERT_TRUE(m->bostonAudio);
    EXPECT_EQ(m->bostonAudio->name, "bostonAudio");
    EXPECT_EQ(m->bostonAudio->path, "Sounds/bostonAudio.score");
    EXPECT_FLOAT_EQ(m->bostonAudio->length, 8.0f);
    EXPECT_FLOAT_EQ(m->clickSound->length, 0.25f);
    ASSERT_EQ(m->flipSnds.size(), 3u);
    EXPECT_EQ(m->flipSnds[2]->name, "flip3");
    ASSERT_TRUE(m->FindClip("extra")) << "a clip in no slot is still there by name";
    EXPECT_EQ(m->FindClip("nothing"), nullptr);
    // 14 music, 4 cue and 2 effect slots plus the three flips and extra make 24 clips.
    EXPECT_EQ(m->clips().size(),
              std::size(kMusicSlots) + std::size(kCueSlots) + std::size(kEffectSlots) + 4);
}

TEST_F(AudioManagerTest, FaultsInTheClipTableAreLoggedAndTheRestLoads) {
    // The score exists but names an unknown instrument on its second line. Gone, in the table
    // below, has no file at all, and the two faults end differently.
    resources.AddText("Sounds/Broken.score", "tempo 60\nvoice v kazoo\n");
    resources.AddText("faulty.json",
                      R"({"sources": {"musicAsrc": {"loop": "yes", "volume": 3},
                                      "ringingAsrc": {"volume": "loud"}},
                          "clips": {"Good": "Sounds/bostonAudio.score", "Gone": "Sounds/Gone.score",
                                    "Broken": "Sounds/Broken.score", "Odd": 7},
                          "slots": {"bostonAudio": "Good", "libraryAudio": "Gone",
                                    "bankAudio": "Broken", "roomDAudio": "Nobody",
                                    "bogusAudio": "Good", "flipSnds": "Good"}})");
    LogCapture log;
    // Called directly because manager() would load the fixture's good table. Instance is still
    // empty, so this manager is not a duplicate.
    AudioManager* m = AudioManager::Create(engine.sceneRoot(), "faulty");
    for (const char* line : {
             "Resources: missing resource: Sounds/Gone.score",
             "Sound Sounds/Broken.score: line 2: unknown instrument 'kazoo'",
             "AudioManager: clip Odd needs a path",
             "AudioManager: no clip called Gone",
             "AudioManager: no clip called Nobody",
             "AudioManager: no clip slot called bogusAudio",
             "AudioManager: flipSnds needs a list of clips",
             "AudioManager: musicAsrc: loop is true or false",
             "AudioManager: musicAsrc: volume is a number from 0 to 1",
             "AudioManager: ringingAsrc: volume is a number from 0 to 1",
         })
        EXPECT_TRUE(log.Contains(line)) << line;
    ASSERT_TRUE(m->bostonAudio);
    EXPECT_EQ(m->bostonAudio->name, "Good");
    // Gone was dropped when its file was missing, so the slot naming it finds no clip and stays
    // null, just as for Nobody, which the table never lists.
    EXPECT_EQ(m->libraryAudio, nullptr);
    EXPECT_EQ(m->roomDAudio, nullptr);
    ASSERT_TRUE(m->bankAudio) << "a score that cannot be read is a short silence";
    EXPECT_FLOAT_EQ(m->bankAudio->length, static_cast<float>(Synth::kSilentSeconds));
    // The volume 3 is outside 0 to 1 and the loop "yes" is not a boolean, so the source keeps the
    // values it had: 1 and false.
    EXPECT_FLOAT_EQ(m->musicAsrc->volume, 1.0f) << "a bad volume is not applied";
    EXPECT_FALSE(m->musicAsrc->loop);
}

TEST_F(AudioManagerTest, AClipTableThatCannotBeReadLeavesTheSlotsEmpty) {
    const std::pair<const char*, const char*> tables[] = {
        {"notjson.json", "{\"clips\": "},
        {"array.json", "[1, 2, 3]"},
        {"wrongkind.json", "{\"clips\": 5}"},
        {"slotsarray.json", "{\"slots\": [\"bostonAudio\"]}"},
    };
    for (const auto& [path, text] : tables) resources.AddText(path, text);
    AudioManager* m = manager();
    for (const auto& [path, text] : tables) {
        LogCapture log;
        // A manager on no object starts with empty slots, so a null bostonAudio shows that the
        // failed load filled nothing. The one in m could not show it, as its slots are already
        // full.
        AudioManager fresh;
        EXPECT_FALSE(fresh.LoadClipTable(path)) << path;
        EXPECT_TRUE(log.ContainsText(std::string("AudioManager: clip table ") + path)) << path;
        EXPECT_EQ(fresh.bostonAudio, nullptr) << path;
    }
    LogCapture log;
    // A missing table is reported by the resources, not by the manager's own clip table message.
    EXPECT_FALSE(m->LoadClipTable("missing"));
    EXPECT_TRUE(log.Contains("Resources: missing resource: missing"));
}

// ---------------------------------------------------------------- the game's own clips

TEST(AudioContent, EveryClipTheGameNamesIsInTheContent) {
    StaticState::ResetAll();
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    Resources::Install(&content);
    SilentAudioBackend backend;
    AudioBackend::Install(&backend);
    Engine engine;
    LogCapture log;
    // Without a table name the manager loads the game's own table.
    AudioManager* m = AudioManager::Create(engine.sceneRoot());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    for (const AudioClipRef& clip : m->clips()) {
        ASSERT_TRUE(clip);
        EXPECT_TRUE(content.Exists(clip->path)) << clip->path;
        std::string error;
        auto text = content.LoadText(clip->path);
        ASSERT_TRUE(text) << clip->path;
        // The score is parsed here directly so that a failure names the file and the reason; in
        // play an unreadable score merely becomes a short silence.
        EXPECT_TRUE(Synth::Parse(*text, &error)) << clip->path << ": " << error;
    }
    // Pointers to members let one loop check the twenty slots. A slot added to the manager has to
    // be added here by hand.
    const AudioClipRef AudioManager::*slots[] = {
        &AudioManager::clickSound,       &AudioManager::textClickSound,
        &AudioManager::mainMenuAudio,    &AudioManager::changeroomBgMusic,
        &AudioManager::suspensfulAudio,  &AudioManager::bostonAudio,
        &AudioManager::libraryAudio,     &AudioManager::coffePlaceAudio,
        &AudioManager::roomDAudio,       &AudioManager::foodfestAudio,
        &AudioManager::bostonNightAudio, &AudioManager::roomnAudio,
        &AudioManager::streetNightAudio, &AudioManager::cafebAudio,
        &AudioManager::bankAudio,        &AudioManager::SHomeAudio,
        &AudioManager::ringingSound,     &AudioManager::outgoingSound,
        &AudioManager::schoolRingSound,  &AudioManager::knockingSound,
    };
    for (auto slot : slots) EXPECT_TRUE(m->*slot);
    EXPECT_GE(m->flipSnds.size(), 1u);
    EXPECT_TRUE(m->FindClip("GemSound"));
    EXPECT_TRUE(m->musicAsrc->loop) << "music loops";

    // Every location's music operation plays a piece of its own.
    m->EnableAudio();
    // Keyed by operation because locations may share one. Exactly one clip must play after each
    // request, which also shows that the previous piece was stopped.
    std::map<std::string, std::string> pieceOf;
    for (const LocationRow& row : kLocationTable) {
        ASSERT_TRUE(m->ReceiveMessage(std::string(row.musicOperation), "")) << row.keyword;
        ASSERT_EQ(backend.playingClips().size(), 1u) << row.keyword;
        pieceOf[std::string(row.musicOperation)] = backend.playingClips()[0];
    }
    // If two operations played the same piece, the set would shrink below eleven.
    std::set<std::string> pieces;
    for (const auto& [operation, piece] : pieceOf) pieces.insert(piece);
    EXPECT_EQ(pieces.size(), 11u) << "eleven operations, eleven pieces";

    // Both globals point at locals of this test, so they are emptied before those go.
    AudioBackend::Install(nullptr);
    Resources::Install(nullptr);
}

// ---------------------------------------------------------------- the mixer without a device

TEST(MixerBackend, WithTheDummyDriverItOpensNothingAndKeepsTime) {
    // A mixer made with no arguments declines the dummy driver, which the tests below allow by
    // passing true. The second name is one SDL cannot start. Either way the device stays closed.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        StaticState::ResetAll();
        // Kept outside the inner block to compare addresses after the mixer is gone; it is never
        // dereferenced.
        const AudioBackend* installed = nullptr;
        sb::testing::ScopedEnv env("SDL_AUDIODRIVER", driver);
        LogCapture log;
        Engine engine;
        {
            sdl::MixerBackend mixer;
            EXPECT_FALSE(mixer.open()) << driver;
            EXPECT_TRUE(log.ContainsText("Audio: ")) << driver;
            EXPECT_TRUE(log.ContainsText("sound is off")) << driver;
            AudioBackend::Install(&mixer);
            installed = &mixer;
            mixer.Preload({std::make_shared<AudioClip>(AudioClip{"x", "Sounds/x.score", 1})});

            AudioClip music{"music", "Sounds/BostonMusic.score", 20};
            AudioClip click{"click", "Sounds/ButtonClick.score", 0.1f};
            // Voices get distinct ids other than 0 even with no device, so a source can go on
            // asking about its own sound.
            int loop = mixer.Play(music, true, 0.7f, false);
            int once = mixer.Play(click, false, 1.0f, true);
            EXPECT_NE(loop, 0);
            EXPECT_NE(once, loop);
            // Half a second on the engine's clock: past the click's 0.1 seconds, and no end for
            // the looping music.
            for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
            EXPECT_TRUE(mixer.IsPlaying(loop));
            EXPECT_FALSE(mixer.IsPlaying(once)) << "a one-shot ends after its length";
            mixer.SetMuted(loop, true);
            mixer.SetVolume(loop, 0.2f);
            mixer.Stop(loop);
            EXPECT_FALSE(mixer.IsPlaying(loop));
        }
        EXPECT_NE(&AudioBackend::Current(), installed) << "the mixer uninstalled itself";
    }
}

// ---------------------------------------------------------------- the mixer on a device

// SDL's dummy device plays into nothing at real speed: enough to see what the mixer does
// with its channels. Waits are on the wall clock, bounded, since the workers run on it.
template <class Done>
bool within(double seconds, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the deadline, so one already met returns at once, and one met
    // during the last sleep still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The mixer on SDL's dummy device (it plays into nothing at real speed), with the game's
// content for its scores.
class MixerBackendTest : public ::testing::Test {
  protected:
    MixerBackendTest() {
        StaticState::ResetAll();
        // The content member is built before this body runs, so it can be installed here.
        Resources::Install(&content);
    }
    // Runs after the test body, whose mixers and their workers are gone by then, and before the
    // content they read from is destroyed.
    ~MixerBackendTest() override { Resources::Install(nullptr); }

    sb::testing::ScopedEnv env{"SDL_AUDIODRIVER", "dummy"};
    FolderResources content{STAGEBOOK_CONTENT_DIR};
};

TEST_F(MixerBackendTest, ASoundNotReadyYetCountsAsPlayingAndStartsWhenReady) {
    {
        // The argument lets the mixer use the dummy device, which it would otherwise decline.
        sdl::MixerBackend mixer(true);
        ASSERT_TRUE(mixer.open());
        AudioClip music{"music", "Sounds/BostonMusic.score", 20};
        // Play returns before the piece is made: the frame that asked goes on at once.
        const int voice = mixer.Play(music, true, 0.7f, false);
        ASSERT_NE(voice, 0);
        EXPECT_FALSE(mixer.Ready(music.path));
        // Waiting and playing hold together here: the voice has its id, but its sound is still
        // being made by a worker.
        EXPECT_TRUE(mixer.Waiting(voice));
        EXPECT_TRUE(mixer.IsPlaying(voice)) << "a source asking again must not restart it";
        // A change made while the voice waits must be accepted although there is nothing to turn
        // down yet.
        mixer.SetVolume(voice, 0.3f);
        ASSERT_TRUE(within(30, [&] { return !mixer.Waiting(voice); }));
        EXPECT_TRUE(mixer.Ready(music.path));
        EXPECT_TRUE(mixer.IsPlaying(voice));

        // A voice stopped while it waits never starts.
        AudioClip bell{"bell", "Sounds/SchoolBell.score", 2};
        const int cut = mixer.Play(bell, false, 1.0f, false);
        mixer.Stop(cut);
        EXPECT_FALSE(mixer.IsPlaying(cut));
        // The moment the bell is ready is when a forgotten stop would start it, so the voice is
        // checked again after that.
        ASSERT_TRUE(within(30, [&] { return mixer.Ready(bell.path); }));
        EXPECT_FALSE(mixer.IsPlaying(cut));
        mixer.Stop(voice);
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
}

// Without threads (the browser) the sounds are made by Pump between frames, a piece at a
// time; a voice waits for its sound as it does for the workers.
TEST_F(MixerBackendTest, WithoutWorkersPumpMakesTheSoundsInPiecesBetweenFrames) {
    // The second argument opens the device at once, and the third turns the workers off.
    sdl::MixerBackend mixer(true, true, true);
    ASSERT_TRUE(mixer.open());
    AudioClip music{"music", "Sounds/BostonMusic.score", 20};
    const int voice = mixer.Play(music, true, 0.7f, false);
    ASSERT_NE(voice, 0);
    EXPECT_TRUE(mixer.Waiting(voice));
    // Nothing is made without Pump: no worker runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mixer.Waiting(voice));
    int pumps = 0;
    // The bound ends the loop if Pump makes no progress, and the next check then fails instead of
    // the test hanging.
    while (mixer.Waiting(voice) && pumps < 100000) {
        mixer.Pump(0.0);  // no time at all: one piece a call
        ++pumps;
    }
    EXPECT_FALSE(mixer.Waiting(voice));
    // Had Pump finished the whole sound in one call, the count would be 1, and a browser frame
    // would stall for as long as that took.
    EXPECT_GT(pumps, 10) << "the piece is made in many small steps";
    EXPECT_TRUE(mixer.Ready(music.path));
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

// A window opens the device after its first frame: sounds handed over before then are made
// once it is open.
TEST_F(MixerBackendTest, SoundsHandedOverBeforeTheDeviceOpensAreMadeOnceItIs) {
    // With false as the second argument the device stays closed until Open() is called; open()
    // only reports its state.
    sdl::MixerBackend mixer(true, false);
    EXPECT_FALSE(mixer.open());
    auto bell = std::make_shared<AudioClip>(AudioClip{"bell", "Sounds/SchoolBell.score", 2});
    // Nothing can be made yet, so the mixer has to remember the clip and start on it when the
    // device opens.
    mixer.Prepare({bell});
    EXPECT_FALSE(mixer.Ready(bell->path));
    mixer.Open();
    ASSERT_TRUE(mixer.open());
    EXPECT_TRUE(within(30, [&] { return mixer.Ready(bell->path); }));
}

// The game's audio manager hands every clip of its table to the backend when it is made,
// so the pieces are ready before the player reaches them.
TEST_F(MixerBackendTest, TheGameMakesEverySoundAheadWhenItStarts) {
    {
        sdl::MixerBackend mixer(true);
        ASSERT_TRUE(mixer.open());
        // Must come before the manager is made, because Create is when the clips are handed to the
        // installed backend.
        AudioBackend::Install(&mixer);
        // Declared after the mixer and so destroyed before it: the manager's sources go while
        // their backend still exists.
        Engine engine;
        AudioManager* m = AudioManager::Create(engine.sceneRoot());
        ASSERT_EQ(AudioManager::Instance, m);
        std::vector<AudioClipRef> all = m->clips();
        // An empty table would let all_of succeed without checking a single clip.
        ASSERT_GT(all.size(), 20u);
        // The limit covers the whole table, so it is twice the one for a single piece.
        EXPECT_TRUE(within(60, [&] {
            return std::all_of(all.begin(), all.end(),
                               [&](const AudioClipRef& c) { return mixer.Ready(c->path); });
        }));
        // A piece asked for now plays at once.
        m->EnableAudio();
        m->PlayChangeroomBgMusic();
        ASSERT_NE(m->musicAsrc, nullptr);
        EXPECT_TRUE(m->musicAsrc->isPlaying());
    }
    AudioBackend::Install(nullptr);
}
