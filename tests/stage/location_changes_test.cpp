// Stage items: character names, location keywords and the splash that covers a change.
#include <gtest/gtest.h>

#include "host/ad_manager.h"

#include "menus/main_menu_script.h"
#include "platform/ui/animator.h"
#include "progress/progress.h"
#include "stage/audio_manager.h"
#include "stage/stage_fixture.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

// Feeds character names and location keywords to RefScript::ActivateItem and checks what follows:
// the splash, the interstitial, the background, the music and the stored resume point. The fixture
// builds the stage and two passages, and changes() sends one item, reads the splash flag at once
// and then runs frames until the splash is over. The current location and the pending change are
// static in RefScript, so they carry over from item to item within a test. The music tests add an
// AudioManager on top, and the last tests open the default location, which needs no splash.
class LocationChangeTest : public sb::testing::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        // The splash's own timing, without the pacing of interstitials between changes.
        AdManager::interstitialGap = 0;
        stage = &buildStage();
        // The passage being played, and the one its first link leads to.
        SceneObject* chapter = engine.CreateObject("Chapter");
        passage = chapter->AddChild("GoToTheLibrary")->AddComponent<PassagScript>();
        next = chapter->AddChild("AtTheLibrary", false);
        passage->linkRefs = {next};
        // A location change stores the name of this passage as the resume point, so it must be set
        // before an item is activated.
        ChapterScript::currentPassage = passage;
    }

    // Whether the item started a location change.
    bool changes(const std::string& item) {
        // Cleared first, so a true value after the call can only come from this item.
        MainMenuScript::showingAd = false;
        stage->ActivateItem(item);
        // Read before any frame runs, because the flag goes back to false when the splash ends,
        // about 3 seconds later.
        bool started = MainMenuScript::showingAd;
        // 62 frames of 0.05 s, enough to pass the end of the splash even when it falls one frame
        // after 3 s. The next item then starts with no splash under way.
        run(3.1);
        return started;
    }
    std::string splashState() const {
        Animator* a = MainMenuScript::Instance->splashAnimator;
        // An inactive splash object reads as "hidden", whatever state its animator holds.
        return a->gameObject()->activeSelf() ? a->currentState() : "hidden";
    }

    RefScript* stage = nullptr;
    PassagScript* passage = nullptr;
    SceneObject* next = nullptr;
};

TEST_F(LocationChangeTest, TheSameLocationIsComparedBeforeUpperCasing) {
    struct Step {
        const char* item;
        bool changes;
        const char* why;
    };
    // The steps run in order on one stage, and each depends on the location the one before left.
    // With BOSTON stored, "boston" differs as written and starts a change, but that change stores
    // BOSTON again, so the fourth step starts none.
    const Step steps[] = {
        {"BOSTON", true, "the first location"},
        {"BOSTON", false, "the location shown"},
        {"boston", true, "compared as written, so it counts as new"},
        {"BOSTON", false, "the change stored the upper-cased keyword"},
        {"library", true, "keywords match in any case"},
    };
    for (const Step& s : steps) EXPECT_EQ(changes(s.item), s.changes) << s.item << ": " << s.why;
    EXPECT_EQ(RefScript::currentActiveBg, "LIBRARY");
    EXPECT_EQ(background(), "BGS/LIBRARY");
}

TEST_F(LocationChangeTest, AfterGoingHomeTheLastLocationIsAppliedAgain) {
    ASSERT_TRUE(changes("RIVER"));
    // An older value, so the check below proves that the repeated change wrote the resume point
    // again.
    store.SetString("lastPlayedPassage0", "Start");
    // Empty text, unlike the unset value of a fresh stage. It differs from RIVER, so the same
    // keyword counts as a new location.
    RefScript::currentActiveBg = "";  // what going home leaves
    EXPECT_TRUE(changes("RIVER"));
    EXPECT_EQ(store.GetString("lastPlayedPassage0"), "GoToTheLibrary");
    EXPECT_EQ(background(), "BGS/RIVER");
}

TEST_F(LocationChangeTest, CharacterNamesComeBeforeKeywords) {
    // Makes one item both a character's name and a keyword. The name also matches in another case:
    // "Library" against LIBRARY.
    RefScript::currNameset.Nick = "Library";
    EXPECT_FALSE(changes("LIBRARY"));
    EXPECT_TRUE(stage->nickChar->activeSelf());
    EXPECT_TRUE(stage->isLeftTaken);
    EXPECT_FALSE(RefScript::currentActiveBg.has_value());
    EXPECT_FALSE(RefScript::OnChangeDelegate);
}

TEST_F(LocationChangeTest, ItemsOutsideTheCastAndTheTableAreLogged) {
    struct Case {
        const char* item;
        const char* line;
    };
    // The logged text is the upper-cased item after four spaces. Upper-casing covers ö as well,
    // and a leading space is not trimmed: it shows as a fifth space and keeps the item from
    // matching BOSTON.
    const Case cases[] = {
        {"Narrator", "INVALID ACTIVEATE    NARRATOR"},
        {"bostön", "INVALID ACTIVEATE    BOSTÖN"},
        {" BOSTON", "INVALID ACTIVEATE     BOSTON"},
        // The name set holds no empty name, so an empty item is no character.
        {"", "INVALID ACTIVEATE    "},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_FALSE(changes(c.item)) << c.item;
        EXPECT_TRUE(log.Contains(c.line)) << c.item;
    }
    EXPECT_FALSE(RefScript::currentActiveBg.has_value());
    EXPECT_FALSE(RefScript::OnChangeDelegate);
    EXPECT_FALSE(stage->emmaChar->activeSelf());
    EXPECT_FALSE(store.HasKey("lastPlayedPassage0"));
    EXPECT_EQ(host.CountOf("Corvina_Reklame"), 0u);
}

TEST_F(LocationChangeTest, TheResumePointIsThePassageUnderTheChapterKey) {
    // A chapter number of two digits, so the test can also check that nothing lands under the key
    // of chapter 1.
    ChapterControl::currentChapterID = 11;
    MemorySettingsStore::SavedValues saved;
    // Keeps a copy of what each flush saved. Finding both keys in the last copy shows that they
    // were saved together.
    store.SetAfterFlush([&](const MemorySettingsStore::SavedValues& v) { saved = v; });
    store.SetString("readPassages11", "GoToTheLibrary");  // what the passage shown wrote
    // Called directly and not through changes(), so no frame runs and the flush counted below
    // comes from the call itself.
    stage->ActivateItem("HOSPITAL");
    // The hook writes to the local variable saved, so it is taken off before that variable goes
    // out of scope.
    store.SetAfterFlush(nullptr);
    EXPECT_EQ(store.GetString("lastPlayedPassage11"), "GoToTheLibrary");
    EXPECT_EQ(Progress::LastPlayedPassage(11), "GoToTheLibrary");
    EXPECT_FALSE(store.HasKey("lastPlayedPassage1"));
    // On disk at once, in the same flush as the read marks written before it.
    EXPECT_EQ(store.FlushCount(), flushesAtStart + 1);
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(saved.count("lastPlayedPassage11"), 1u);
    EXPECT_EQ(saved.count("readPassages11"), 1u);
}

TEST_F(LocationChangeTest, WithoutACurrentPassageTheResumePointStays) {
    store.SetString("lastPlayedPassage0", "EarlierScene");
    ChapterScript::currentPassage = nullptr;
    LogCapture log;
    EXPECT_TRUE(changes("BANK"));
    EXPECT_EQ(store.GetString("lastPlayedPassage0"), "EarlierScene");
    EXPECT_TRUE(log.ContainsText("no current passage"));
}

TEST_F(LocationChangeTest, TheSplashCoversTheChange) {
    // A first change gives the stage a known old background. It also hides the passage, shows the
    // next one and asks for an interstitial, so the lines after it put all that back before the
    // change under test.
    stage->ActivateItem("ROOMD");
    run(3.1);
    host.Clear();
    passage->gameObject()->SetActive(true);
    next->SetActive(false);

    stage->ActivateItem("STREETNIGHT");
    EXPECT_TRUE(MainMenuScript::showingAd);
    EXPECT_FALSE(passage->gameObject()->activeSelf()) << "the passage is hidden at once";
    EXPECT_EQ(splashState(), "LogoDemoStart");
    EXPECT_EQ(RefScript::currentActiveBg, "STREETNIGHT");
    EXPECT_EQ(background(), "BGS/ROOMD") << "nothing changes under the splash yet";

    // What must hold at a given number of seconds after the item was activated.
    struct Moment {
        double at;
        std::size_t interstitials;
        const char* background;
        const char* splash;
        bool showingAd;
        bool nextShown;
    };
    // The times lie just before and just after each event: the interstitial between 1.35 and 1.45
    // s, the new picture by 1.55 s, the end of the splash by 3.15 s.
    const Moment moments[] = {
        {1.35, 0, "BGS/ROOMD", "LogoDemoStart", true, false},
        {1.45, 1, "BGS/ROOMD", "LogoDemoStart", true, false},
        {1.55, 1, "BGS/STREETNIGHT", "LogoDemoEnd", true, false},
        {2.95, 1, "BGS/STREETNIGHT", "LogoDemoEnd", true, false},
        // Each delay counts from a frame, so the end may fall one frame after 3 s.
        {3.15, 1, "BGS/STREETNIGHT", "hidden", false, true},
    };
    double now = 0;
    for (const Moment& m : moments) {
        // run() takes a duration, not a point in time, so only the difference is played: from 1.35
        // to 1.45 that is two frames.
        run(m.at - now);
        now = m.at;
        EXPECT_EQ(host.CountOf("Corvina_Reklame"), m.interstitials) << m.at;
        EXPECT_EQ(background(), m.background) << m.at;
        EXPECT_EQ(splashState(), m.splash) << m.at;
        EXPECT_EQ(MainMenuScript::showingAd, m.showingAd) << m.at;
        EXPECT_EQ(next->activeSelf(), m.nextShown) << m.at;
    }
}

TEST_F(LocationChangeTest, TwoKeywordsInOnePassageBothApplyTheLater) {
    stage->ActivateItem("BOSTON");
    // Comes while the first change is still waiting under the splash. Each of the two asks for its
    // own interstitial, but only the later picture is left to show.
    stage->ActivateItem("LIBRARY");
    EXPECT_EQ(store.GetString("lastPlayedPassage0"), "GoToTheLibrary");
    run(1.45);
    EXPECT_EQ(host.CountOf("Corvina_Reklame"), 2u);
    run(0.1);
    EXPECT_EQ(background(), "BGS/LIBRARY");
    // Brings the total to 3.15 s, past the end of the splash.
    run(1.6);
    EXPECT_FALSE(MainMenuScript::showingAd);
    EXPECT_EQ(RefScript::currentActiveBg, "LIBRARY");
}

TEST_F(LocationChangeTest, DoChangeRunsThePendingChangeAgain) {
    stage->ActivateItem("CAFEB");
    run(3.1);
    // Takes the picture away by hand, so only the second run of the change can bring it back.
    stage->thisRend->sprite = nullptr;
    RefScript::DoChange();
    EXPECT_EQ(background(), "BGS/CAFEB") << "the change stays in its slot after it ran";
}

TEST_F(LocationChangeTest, AMissingPictureLeavesTheBackgroundEmpty) {
    // Shows a picture first. The empty name at the end then proves that the old background was
    // removed and not kept.
    ASSERT_TRUE(changes("BOSTON"));
    LogCapture log;
    EXPECT_TRUE(changes("BANK"));
    EXPECT_EQ(background(), "");
}

class LocationMusicTest : public LocationChangeTest {
  protected:
    void SetUp() override {
        LocationChangeTest::SetUp();
        // No resource of this name is added to the fixture, so the clips are filled in by hand
        // below.
        audio = AudioManager::Create(engine.sceneRoot(), "no-clip-table");
        // Each slot gets its own clip object. The contents are alike, but the tests compare the
        // pointers, which tell one slot from another.
        for (AudioClipRef* slot :
             {&audio->bostonAudio, &audio->libraryAudio, &audio->coffePlaceAudio,
              &audio->roomDAudio, &audio->foodfestAudio, &audio->bostonNightAudio,
              &audio->roomnAudio, &audio->streetNightAudio, &audio->cafebAudio, &audio->bankAudio,
              &audio->SHomeAudio, &audio->mainMenuAudio})
            *slot = std::make_shared<AudioClip>(AudioClip{"clip", "clip", 60});
        audio->EnableAudio();
    }
    AudioManager* audio = nullptr;
};

TEST_F(LocationMusicTest, EveryLocationsMusicIsAnOperationOfTheAudioManager) {
    // The table holds each operation as text, so a misspelt name would only show at run time.
    // ReceiveMessage returns whether the operation was found.
    for (const LocationRow& row : kLocationTable)
        EXPECT_TRUE(audio->ReceiveMessage(std::string(row.musicOperation), ""))
            << row.keyword << " " << row.musicOperation;
}

TEST_F(LocationMusicTest, TheMusicFollowsTheLocation) {
    struct Case {
        const char* keyword;
        AudioClipRef AudioManager::*clip;
    };
    // Several locations borrow the clip of another: HOSPITAL plays that of roomDAudio and PLANE
    // that of bostonAudio.
    const Case cases[] = {
        {"RESTAURANT", &AudioManager::coffePlaceAudio},
        {"HOSPITAL", &AudioManager::roomDAudio},
        {"ROOMN", &AudioManager::roomnAudio},
        {"PLANE", &AudioManager::bostonAudio},
        // The picture is missing; the music changes all the same.
        {"BANK", &AudioManager::bankAudio},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(changes(c.keyword)) << c.keyword;
        EXPECT_EQ(audio->musicAsrc->clip, audio->*c.clip) << c.keyword;
    }
}

TEST_F(LocationMusicTest, TheSameLocationLeavesTheMusicAlone) {
    ASSERT_TRUE(changes("FOODFEST"));
    // Puts on a clip other than the location's own. If the repeated item started the location's
    // music again, the clip would change and the test would see it.
    audio->PlayMainMenuMusic();
    AudioClipRef playing = audio->musicAsrc->clip;
    EXPECT_FALSE(changes("FOODFEST"));
    EXPECT_EQ(audio->musicAsrc->clip, playing);
}

TEST_F(LocationChangeTest, AChangeWhoseStageIsGoneSaysSo) {
    stage->ActivateItem("SHOME");
    // The object is gone only after the next step, hence the engine.Step() below. The pending
    // change is static and outlives the stage, so DoChange() still finds it and must cope without
    // an Instance.
    stage->gameObject()->Destroy();
    engine.Step(kFrame);
    ASSERT_EQ(RefScript::Instance, nullptr);
    LogCapture log;
    RefScript::DoChange();
    EXPECT_TRUE(log.ContainsText("the stage that asked for SHOME is gone"));
}

TEST_F(LocationChangeTest, DoChangeWithNothingPendingIsLogged) {
    LogCapture log;
    RefScript::DoChange();
    EXPECT_TRUE(log.ContainsText("no location change is pending"));
}

}  // namespace

// A chapter that opens without a scene change stands in the default location.
class DefaultStageTest : public sb::testing::StageTest {};

TEST_F(DefaultStageTest, TheDefaultLocationFromSceneDataShowsAtOnceWithNobodyOnStage) {
    res.AddText("scene/stage.json", R"({"defaultLocation": "library"})");
    RefScript& stage = buildStage();
    // Puts somebody on the stage first, so the check below shows that opening the default location
    // clears it.
    stage.ActivateItem("Emma");
    ASSERT_TRUE(stage.emmaChar->activeSelf());
    stage.OpenDefaultStage();
    EXPECT_NE(background().find("BGS/LIBRARY"), std::string::npos) << background();
    EXPECT_FALSE(stage.emmaChar->activeSelf());
    EXPECT_FALSE(MainMenuScript::showingAd) << "no splash";
    EXPECT_EQ(host.CountOf("Corvina_Reklame"), 0u) << "no interstitial";
    EXPECT_FALSE(store.HasKey("lastPlayedPassage0")) << "no resume point";
    EXPECT_FALSE(RefScript::currentActiveBg.has_value())
        << "the story's first scene change, even to the same place, is a full one";
}

TEST_F(DefaultStageTest, ADefaultThatIsNoPlaceIsLoggedAndShowsNothing) {
    // Well-formed data whose name is not in the location table: the case is logged and the
    // background stays empty.
    res.AddText("scene/stage.json", R"({"defaultLocation": "ATLANTIS"})");
    RefScript& stage = buildStage();
    LogCapture log;
    stage.OpenDefaultStage();
    EXPECT_EQ(background(), "");
    EXPECT_TRUE(log.ContainsText("the default location ATLANTIS is not a place"));
}
