/*
 * Checks the change room on two levels. The fixture tests build a small scene by hand around a
 * GameControl and an in-memory settings store, call its methods directly, then compare the
 * preview, Emma and the store. The carousel tests add a ChangeMenuItemSwap to that scene and watch
 * its current item carry over to the GameControl. The remaining tests start a whole PlaySession on
 * the built content and work through control names, the last group with a recording audio backend.
 * Static state is reset before each scene or session is made, because GameControl, the settings
 * store and others are reached through statics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "changeroom/change_menu_item_swap.h"
#include "changeroom/game_control.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "stage/audio_manager.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {
namespace {

// The path doubles as the sprite's identity: the tests compare paths such as "body1" or "R0", so
// no picture has to exist under that name.
SpriteRef pic(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->path = name;
    return s;
}

// A change room with three hair styles, lips, outfits and two eye styles, no stage.
class ChangeRoomTest : public ::testing::Test {
  protected:
    // The store goes in before the engine is made, so nothing in the scene starts without one.
    // Loading the scene does not yet read the stored look: a test can still write its keys after
    // this and have them taken up by its first frame().
    void SetUp() override {
        StaticState::ResetAll();
        SettingsStore::Install(&store);
        engine = std::make_unique<Engine>();
        engine->RegisterScene("t", [this](SceneObject& root) { build(root); });
        ASSERT_TRUE(engine->LoadScene("t"));
    }
    // The engine, and the scene with it, goes first, while the store is still installed.
    // Uninstalling then keeps the static pointer from outliving the fixture's own store member.
    void TearDown() override {
        engine.reset();
        SettingsStore::Install(nullptr);
    }
    SpriteRenderer* rend(SceneObject& root, const std::string& name) {
        return root.AddChild(name)->AddComponent<SpriteRenderer>();
    }
    // GameControl is added inactive and switched on in the last line, after its lists, renderers
    // and room are filled in. Activating it earlier would let it start on empty lists and null
    // pointers.
    void build(SceneObject& root) {
        SceneObject* o = root.AddChild("GameControl", false);
        game = o->AddComponent<GameControl>();
        // Three entries in each list make 0 to 2 the valid indices for hair, lips and outfit; the
        // eyes below have only 0 and 1.
        for (int i = 0; i < 3; ++i) {
            game->outfits.push_back({pic("body" + std::to_string(i)),
                                     pic("armR" + std::to_string(i)),
                                     pic("armL" + std::to_string(i))});
            game->previewHairs.push_back(root.AddChild("PH" + std::to_string(i)));
            game->previewLips.push_back(root.AddChild("PL" + std::to_string(i)));
            game->mainCharHairs.push_back(root.AddChild("MH" + std::to_string(i)));
            game->mainCharLips.push_back(root.AddChild("ML" + std::to_string(i)));
        }
        // Each pair is left then right, with different paths on the two sides, so a test can tell
        // eyes shown straight from eyes shown crossed.
        game->eyes = {{pic("L0"), pic("R0")}, {pic("L1"), pic("R1")}};
        SceneObject* preview = root.AddChild("Preview");
        game->previewChar = preview->AddComponent<CharacterScript>();
        game->previewChar->clothesRends = {rend(*preview, "pb"), rend(*preview, "pr"),
                                           rend(*preview, "pl")};
        SceneObject* emma = root.AddChild("Emma");
        game->mainChar = emma->AddComponent<CharacterScript>();
        game->mainChar->clothesRends = {rend(*emma, "b"), rend(*emma, "r"), rend(*emma, "l")};
        game->previewEyeLRend = rend(*preview, "eL");
        game->previewEyeRRend = rend(*preview, "eR");
        game->mainCharEyeLRend = rend(*emma, "EL");
        game->mainCharEyeRRend = rend(*emma, "ER");
        game->changeRoom = root.AddChild("ChangeRoom");
        o->SetActive(true);
    }
    // The first call after SetUp is the one that applies the stored look and closes the room, so
    // each test makes it before touching the game.
    void frame() { engine->Step(1.0 / 60); }

    // Declared ahead of the engine, so it is also destroyed after it.
    MemorySettingsStore store;
    std::unique_ptr<Engine> engine;
    // Owned by the scene, so it is valid only until TearDown resets the engine.
    GameControl* game = nullptr;
};

TEST_F(ChangeRoomTest, SetUpShowsStoredLookAndClosesTheRoom) {
    store.SetInt("lastUsedHair", 2);
    store.SetInt("lastUsedLips", 1);
    store.SetInt("lastUsedOutfit", 1);
    store.SetInt("lastUsedEyes", 1);
    frame();
    EXPECT_EQ(game->hairID, 2);
    EXPECT_TRUE(game->previewHairs[2]->activeSelf());
    EXPECT_FALSE(game->previewHairs[0]->activeSelf());
    // Lips are checked by object name: the chosen one is renamed "Usta" and the others "Unused",
    // replacing the "ML0" to "ML2" that build gave them.
    EXPECT_EQ(game->mainCharLips[1]->name(), "Usta");
    EXPECT_EQ(game->mainCharLips[0]->name(), "Unused");
    EXPECT_EQ(game->mainCharLips[2]->name(), "Unused");
    EXPECT_EQ(game->mainChar->clothesRends.bodyRend->sprite->path, "body1");
    // The set-up shows the preview's eyes straight, Emma's crossed.
    EXPECT_EQ(game->previewEyeLRend->sprite->path, "L1");
    EXPECT_EQ(game->previewEyeRRend->sprite->path, "R1");
    EXPECT_EQ(game->mainCharEyeLRend->sprite->path, "R1");
    EXPECT_FALSE(game->changeRoom->activeSelf());
}

// The Change calls alter the preview only; ContinueStory is what writes the store and dresses
// Emma. The choices 1, 2, 2 and 1 all differ from the default 0, so a value that was not carried
// over shows up.
TEST_F(ChangeRoomTest, ConfirmStoresTheWholeLookEyesIncluded) {
    frame();
    game->ChangeHair(1);
    game->ChangeLips(2);
    game->ChangeOutfit(2);
    game->ChangeEyes(1);
    EXPECT_EQ(game->previewEyeLRend->sprite->path, "R1");  // crossed from now on
    EXPECT_TRUE(game->mainCharHairs[0]->activeSelf());     // Emma waits for the confirm
    // The set-up has already closed the room, so it is opened here; otherwise the later check that
    // it is closed would hold without ContinueStory doing anything.
    game->ShowChangeRoom();
    game->ContinueStory();
    EXPECT_EQ(store.GetInt("lastUsedHair"), 1);
    EXPECT_EQ(store.GetInt("lastUsedLips"), 2);
    EXPECT_EQ(store.GetInt("lastUsedOutfit"), 2);
    // The fallback -7 is no eye index, so a missing key cannot pass for a stored one. Confirming
    // writes "lastUsedEyeStyle", while the set-up test above supplies its eyes through
    // "lastUsedEyes".
    EXPECT_EQ(store.GetInt("lastUsedEyeStyle", -7), 1);
    EXPECT_EQ(store.GetInt("lastUsedEyes", -7), -7);  // the old key is left as it was
    EXPECT_TRUE(game->mainCharHairs[1]->activeSelf());
    EXPECT_EQ(game->mainCharLips[2]->name(), "Usta");
    EXPECT_FALSE(game->changeRoom->activeSelf());
    // A chapter start keeps the confirmed eyes.
    game->EquipDefaultClothes();
    EXPECT_EQ(game->eyesID, 1);
    EXPECT_EQ(game->previewEyeLRend->sprite->path, "R1");
    EXPECT_EQ(game->hairID, 1);
}

// A stored hair but no stored eyes makes a save that is only partly filled. EquipDefaultClothes
// goes back to the store, so the unconfirmed ChangeEyes(1) gives way to index 0, and Emma's left
// renderer then shows R0 because the pair is crossed.
TEST_F(ChangeRoomTest, SaveWithoutConfirmedEyesKeepsTheFirstEyes) {
    store.SetInt("lastUsedHair", 2);
    frame();
    EXPECT_EQ(game->eyesID, 0);
    game->ChangeEyes(1);  // looked at, never confirmed
    game->EquipDefaultClothes();
    EXPECT_EQ(game->eyesID, 0);
    EXPECT_EQ(game->mainCharEyeLRend->sprite->path, "R0");
}

// HideChangeRoom closes the room without storing. The fallback -1 proves the keys are still
// absent, and EquipDefaultClothes then brings the preview back from hair 2 and outfit 1 to entry 0
// of each list.
TEST_F(ChangeRoomTest, GoingHomeStoresNothingAndTheNextStartRestores) {
    frame();
    game->ShowChangeRoom();
    game->ChangeHair(2);
    game->ChangeOutfit(1);
    game->HideChangeRoom();
    EXPECT_FALSE(game->changeRoom->activeSelf());
    EXPECT_EQ(store.GetInt("lastUsedHair", -1), -1);
    EXPECT_EQ(store.GetInt("lastUsedOutfit", -1), -1);
    game->EquipDefaultClothes();
    EXPECT_TRUE(game->previewHairs[0]->activeSelf());
    EXPECT_EQ(game->previewChar->clothesRends.bodyRend->sprite->path, "body0");
}

// One index lies past the end (9 with a last index of 2) and one below zero (-3), so both bounds
// are tried.
TEST_F(ChangeRoomTest, StoredIndexOutsideItsListFallsBackToTheFirst) {
    store.SetInt("lastUsedHair", 9);
    store.SetInt("lastUsedOutfit", -3);
    // Capturing starts before the frame because the complaint is logged while the stored look is
    // applied.
    LogCapture log;
    frame();
    EXPECT_EQ(game->hairID, 0);
    EXPECT_EQ(game->outfitID, 0);
    EXPECT_TRUE(game->mainCharHairs[0]->activeSelf());
    EXPECT_TRUE(log.ContainsText("outside"));
}

// A carousel of three items on its own object, with the change room above.
class CarouselTest : public ChangeRoomTest {
  protected:
    // Call frame() first, so the GameControl has started before the carousel does. The key both
    // receives the stored index and decides which of the three kind flags is set. The object is
    // activated only once its items exist, and the tests read currentItem straight after that,
    // with no further frame.
    ChangeMenuItemSwap* carousel(const std::string& key, int stored) {
        store.SetInt(key, stored);
        SceneObject* o = engine->sceneRoot().AddChild("Carousel", false);
        auto* c = o->AddComponent<ChangeMenuItemSwap>();
        for (int i = 0; i < 3; ++i) c->items.push_back(o->AddChild("Item" + std::to_string(i)));
        c->isHair = key == "lastUsedHair";
        c->isOutfit = key == "lastUsedOutfit";
        c->isLips = key == "lastUsedLips";
        o->SetActive(true);
        return c;
    }
    static PointerEvent at(float x) { return {{x, 100}, {x, 100}, {}}; }
};

TEST_F(CarouselTest, StartsOnTheStoredItem) {
    frame();
    auto* c = carousel("lastUsedOutfit", 2);
    EXPECT_EQ(c->currentItem, 2);
    EXPECT_TRUE(c->items[2]->activeSelf());
    EXPECT_FALSE(c->items[0]->activeSelf());
}

// The press itself already moves one item on, from 0 to 1, and the drag's end then moves from
// there. Ending at 300, right of the press at 200, gives 2; ending at 100 gives 0; ending exactly
// at 200 counts as forward and gives 2.
TEST_F(CarouselTest, PressThenDragEndSteps) {
    frame();
    struct Case {
        float endX;
        int shown;
    };
    for (Case k : {Case{300, 2}, Case{100, 0}, Case{200, 2}}) {
        auto* c = carousel("lastUsedHair", 0);
        c->OnPointerDown(at(200));
        EXPECT_EQ(c->currentItem, 1);
        c->OnEndDrag(at(k.endX));
        EXPECT_EQ(c->currentItem, k.shown) << "drag to " << k.endX;
        EXPECT_EQ(game->hairID, k.shown);
        EXPECT_TRUE(c->items[k.shown]->activeSelf());
        // Each case builds its own carousel, so the old one is destroyed and a frame run before
        // the next begins.
        c->gameObject()->Destroy();
        frame();
    }
}

// With three items, next from 2 gives 0 and previous from 0 gives 2.
TEST_F(CarouselTest, WrapsBothWays) {
    frame();
    auto* c = carousel("lastUsedLips", 2);
    c->NextItem();
    EXPECT_EQ(c->currentItem, 0);
    EXPECT_EQ(game->lipsID, 0);
    c->PreviousItem();
    EXPECT_EQ(c->currentItem, 2);
}

TEST_F(CarouselTest, StoredIndexOutsideItsItemsShowsTheFirst) {
    frame();
    // Capturing begins after the frame that starts the GameControl, so the message found must come
    // from the carousel.
    LogCapture log;
    auto* c = carousel("lastUsedHair", 7);
    EXPECT_EQ(c->currentItem, 0);
    EXPECT_TRUE(c->items[0]->activeSelf());
    EXPECT_TRUE(log.ContainsText("outside"));
}

// Chapter 1 through the controls: the change room opens at its passage, the player dresses
// Emma, confirms, and the story goes on.
TEST(ChangeRoomScene, ChapterOneDressesEmmaAndGoesOn) {
    StaticState::ResetAll();
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    std::string err;
    for (const char* c : {"press X", "press Play", "press Play"}) {
        ASSERT_TRUE(s.Run(c, err)) << c << ": " << err;
        s.Wait(1.5);
    }
    GameControl* game = GameControl::Instance;
    ASSERT_NE(game, nullptr);
    // Most rounds have no ad, so the results of these commands are ignored on purpose. The limit
    // of 80 rounds stops a story that never reaches the room from looping forever, and the
    // assertion after the loop reports that case.
    for (int i = 0; i < 80 && !game->changeRoom->activeSelf(); ++i) {
        s.Run("press X", err);  // an ad in the way
        s.Run("tap", err);
        s.Wait(1.0);
    }
    ASSERT_TRUE(game->changeRoom->activeSelf()) << s.Describe();
    // One step of hair gives index 1. The outfit controls sit behind Tab2, and two steps there
    // give index 2, which are the values expected in the store below.
    ASSERT_TRUE(s.Run("press HairNext", err)) << err;
    ASSERT_TRUE(s.Run("press Tab2", err)) << err;
    ASSERT_TRUE(s.Run("press OutfitNext", err)) << err;
    ASSERT_TRUE(s.Run("press OutfitNext", err)) << err;
    ASSERT_TRUE(s.Run("press ConfirmButton", err)) << err;
    s.Wait(0.5);
    EXPECT_FALSE(game->changeRoom->activeSelf());
    EXPECT_EQ(SettingsStore::Current().GetInt("lastUsedHair"), 1);
    EXPECT_EQ(SettingsStore::Current().GetInt("lastUsedOutfit"), 2);
    EXPECT_TRUE(game->mainCharHairs.at(1)->activeSelf());
    EXPECT_FALSE(game->mainCharHairs.at(0)->activeSelf());
    EXPECT_EQ(game->mainChar->clothesRends.bodyRend->sprite, game->outfits.at(2).bodySprite);
    ASSERT_NE(ChapterScript::currentPassage, nullptr);
    EXPECT_EQ(ChapterScript::currentPassage->gameObject()->name(), "RoomApproval");
}

// The change room of the game as built, heard and seen through its controls.
class ChangeRoomSceneTest : public ::testing::Test {
  protected:
    // The session keeps using the audio backend through a pointer, so the backend is declared
    // before it and outlives it. The tests begin with the room already open.
    void SetUp() override {
        StaticState::ResetAll();
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
        o.audio = &audio;
        session = std::make_unique<PlaySession>(o);
        ASSERT_TRUE(session->ok()) << session->error();
        ASSERT_TRUE(testing::OpenFirstChangeRoom(*session)) << session->Describe();
        game = GameControl::Instance;
    }
    void TearDown() override { session.reset(); }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // steps still run and may fail as well.
    void run(const std::string& command) {
        std::string error;
        ASSERT_TRUE(session->Run(command, error)) << command << ": " << error << "\n"
                                                  << session->Describe();
    }
    std::string music() const {
        AudioSource* src = AudioManager::Instance ? AudioManager::Instance->musicAsrc : nullptr;
        return src && src->clip && src->isPlaying() ? src->clip->name : "(silence)";
    }
    // Counts from the start of the session, so a caller takes the count before an action and
    // compares the difference.
    int started(const std::string& clip) const {
        return static_cast<int>(std::count(audio.played.begin(), audio.played.end(), clip));
    }
    // Keeps every clip it was asked to play, in order; the silent backend forgets old ones.
    struct RecordingAudio : SilentAudioBackend {
        std::vector<std::string> played, loops;
        int Play(const AudioClip& clip, bool loop, float volume, bool muted) override {
            played.push_back(clip.name);
            if (loop) loops.push_back(clip.name);
            return SilentAudioBackend::Play(clip, loop, volume, muted);
        }
    };
    RecordingAudio audio;
    std::unique_ptr<PlaySession> session;
    GameControl* game = nullptr;
};

TEST_F(ChangeRoomSceneTest, ItsMusicPlaysWhileOpenAndThePlaceMusicComesBack) {
    EXPECT_EQ(music(), "ChangeroomMusic");
    // The music of the place: the last looping voice started before the room's.
    ASSERT_GE(audio.loops.size(), 2u);
    ASSERT_EQ(audio.loops.back(), "ChangeroomMusic");
    // With the room's music last, the entry before it, at size minus 2, is the one to return to.
    // The size check above keeps that unsigned subtraction from wrapping.
    const std::string place = audio.loops[audio.loops.size() - 2];
    EXPECT_NE(place, "MainMenuMusic");
    run("press Tab1");
    EXPECT_EQ(music(), "ChangeroomMusic");
    run("press ConfirmButton");
    EXPECT_FALSE(game->changeRoom->activeSelf());
    EXPECT_EQ(music(), place);
}

// Confirming comes last because it closes the room that holds the other controls.
TEST_F(ChangeRoomSceneTest, EachControlClicksOnceConfirmingToo) {
    for (const char* control : {"press HairNext", "press Tab2", "press ConfirmButton"}) {
        const int before = started("ButtonClick");
        run(control);
        EXPECT_EQ(started("ButtonClick"), before + 1) << control;
    }
}

TEST_F(ChangeRoomSceneTest, ConfirmedEyesStayAtTheNextChapterStart) {
    run("press Tab3");
    run("press Eyes1");
    run("press ConfirmButton");
    testing::closeAds(*session);  // the interstitial after the change room
    EXPECT_EQ(game->eyesID, 1);
    // Home through the story's menu, and the chapter again: its start dresses Emma in the
    // stored look.
    run("press MenuButton");
    run("press HomeButton");
    session->Wait(2);
    testing::closeAds(*session);
    run("press Play");  // home's, then the chapter's
    run("press Play");
    run("press StartOverButton");
    session->Wait(2);
    EXPECT_EQ(game->eyesID, 1);
    ASSERT_NE(game->mainCharEyeLRend, nullptr);
    // Emma's eyes are crossed, so her left renderer holds the right sprite of pair 1.
    EXPECT_EQ(game->mainCharEyeLRend->sprite, game->eyes.at(1).eyeR);
}

}  // namespace
}  // namespace sb
