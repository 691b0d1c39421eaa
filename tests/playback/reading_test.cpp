// Reading on the real main scene, through its controls: the settings panel's Reading page,
// the story screen's Skip control and in-story menu, and the headless commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "changeroom/game_control.h"
#include "localisation/text_manager.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/services/host_channel.h"
#include "platform/services/recording_host_channel.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/unicode.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "playback/reading_screen.h"
#include "progress/progress.h"
#include "progress/reading_progress.h"
#include "progress/wallet.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "support/scratch_folder.h"

using namespace sb;
using sb::testing::shown;

namespace {

constexpr double kStep = 1.0 / 60;

class Reading_ : public ::testing::Test {
  protected:
    void SetUp() override { open(); }
    void open(const std::string& saveDir = "") {
        s.reset();
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
        o.saveDir = saveDir;
        s = std::make_unique<PlaySession>(o);
        ASSERT_TRUE(s->ok()) << s->error();
        sb::testing::closeAds(*s);
    }
    void run(const std::string& command) {
        std::string error;
        ASSERT_TRUE(s->Run(command, error)) << command << ": " << error << "\n" << s->Describe();
    }
    // Steps a setting on `presses` times with its value button on the Reading page, from
    // the home screen and back to it.
    void choose(const std::string& setting, int presses = 1) {
        onPage("press Value_" + setting, presses);
    }
    // Drags a setting's slider on the Reading page to `step`.
    void slideTo(const std::string& setting, int step) {
        onPage("slide Slider_" + setting + " " + std::to_string(step), 1);
    }
    void onPage(const std::string& command, int times) {
        // Back from a chapter the chapter list is open over the home screen.
        for (const auto& c : s->VisibleControls())
            if (c.name == "CloseChaptersButton") {
                run("press CloseChaptersButton");
                break;
            }
        run("press SettingsButton");
        run("press ReadingButton");
        for (int i = 0; i < times; ++i) run(command);
        run("press BackButton");
        run("press CloseButton");
    }
    // Chapter 1 from the chapter list, as a player starts it.
    void startChapterOne() {
        run("press PlayButton");
        run("press Play");
        s->Wait(1.5);
        sb::testing::closeAds(*s);
        s->Wait(2);
    }
    void frames(int n) { s->Wait(n * kStep); }
    // Presses Skip and lets the story move, scene changes and their ads included, until
    // skipping stops.
    void skip() {
        sb::testing::closeAds(*s);
        run("press SkipButton");
        for (int i = 0; i < 600 && (Reading::skipping || MainMenuScript::showingAd); ++i) {
            sb::testing::closeAds(*s);
            s->Wait(0.2);
        }
        sb::testing::closeAds(*s);
        s->Wait(0.5);
    }
    PassagScript* current() const { return ChapterScript::currentPassage; }
    std::string at() const { return current() ? current()->gameObject()->name() : "(none)"; }
    std::size_t typed() const { return Unicode::Length(current()->contentDisplay->text()); }
    std::unique_ptr<PlaySession> s;
};

TEST(ReadingVoice, ArabicIsSpokenInReadingOrderWithPlainLetters) {
    const std::string plain = "مرحبا بكم في بوسطن\nإلى اللقاء";
    const std::string shown = ArabicFixer::Fix(plain, true);
    ASSERT_NE(shown, plain);
    EXPECT_EQ(Reading::Speakable(shown, true), plain);
    EXPECT_EQ(Reading::Speakable("Hello there", false), "Hello there");
}

using ReadingPage = Reading_;
using ReadingScene = Reading_;

TEST_F(ReadingPage, EachValueButtonStepsItsSettingAndShowsIt) {
    struct Case {
        const char* setting;
        int presses;
        const char* line;   // as `set` lists it
        const char* shows;  // on the value button
    };
    const Case cases[] = {
        {"auto", 1, "auto on", "On"},
        {"auto", 1, "auto off", "Off"},
        {"skip", 1, "skip on", "On"},
        {"skip-unread", 1, "skip-unread on", "On"},
        {"skip-after-choices", 1, "skip-after-choices on", "On"},
        {"text-size", 2, "text-size 150", "150 %"},
        {"text-size", 1, "text-size 100", "100 %"},
        {"contrast", 1, "contrast on", "On"},
        {"reduced-motion", 1, "reduced-motion on", "On"},
        {"captions", 1, "captions on", "On"},
        {"self-voicing", 1, "self-voicing on", "On"},
    };
    for (const Case& c : cases) {
        choose(c.setting, c.presses);
        std::vector<std::string> all = Reading::Describe();
        EXPECT_NE(std::find(all.begin(), all.end(), c.line), all.end())
            << c.setting << " x" << c.presses << ": " << s->Describe();
        SceneObject* value = MainMenuScript::Instance->readingMenu->Find(std::string("Value_") +
                                                                         c.setting + "/Text");
        EXPECT_EQ(value->GetComponent<Text>()->text(), c.shows) << c.setting;
    }
}

TEST_F(ReadingPage, SkippingUnreadTextAndAfterChoicesAreOffUntilChosen) {
    const std::vector<std::string> all = Reading::Describe();
    for (const char* line : {"skip-unread off", "skip-after-choices off", "auto-delay 1.5"})
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
    EXPECT_TRUE(Reading::Describe(true).empty()) << "nothing changed on a fresh save";
}

// The sliders: dragged to a step, the setting takes that step's value and the slider shows
// it; a tap beside the knob moves one step towards the tap, whatever the distance.
TEST_F(ReadingPage, EachSliderTakesItsStepByDragAndStepsByTap) {
    struct Case {
        const char* setting;
        int step;
        const char* line;
        const char* shows;
    };
    const Case cases[] = {
        {"text-speed", 2, "text-speed fast", "Fast"},
        {"text-speed", 0, "text-speed slow", "Slow"},
        {"text-speed", 3, "text-speed instant", "Instant"},
        {"auto-delay", 0, "auto-delay 0.5", "0.5 s"},
        {"auto-delay", 9, "auto-delay 5.0", "5.0 s"},
        {"auto-delay", 4, "auto-delay 2.5", "2.5 s"},
        // 50 % straight from 100 %, without passing through silence or full.
        {"music-volume", 5, "music-volume 50", "50 %"},
        {"sound-volume", 0, "sound-volume 0", "0 %"},
        {"sound-volume", 10, "sound-volume 100", "100 %"},
    };
    for (const Case& c : cases) {
        slideTo(c.setting, c.step);
        std::vector<std::string> all = Reading::Describe();
        EXPECT_NE(std::find(all.begin(), all.end(), c.line), all.end())
            << c.setting << " to " << c.step << ": " << s->Describe();
        SceneObject* value =
            MainMenuScript::Instance->readingMenu->Find(std::string("Value_") + c.setting);
        EXPECT_EQ(value->GetComponent<Text>()->text(), c.shows) << c.setting;
        auto* slider =
            MainMenuScript::Instance->readingMenu->Find(std::string("Slider_") + c.setting)
                ->GetComponent<Slider>();
        EXPECT_EQ(slider->value(), c.step) << c.setting;
    }
    // The volumes reach the sources over the clip table's own volumes (music 0.7, sound 0.8).
    EXPECT_NEAR(AudioManager::Instance->musicAsrc->volume, 0.7f * 0.5f, 1e-4);
    EXPECT_NEAR(AudioManager::Instance->ringingAsrc->volume, 0.8f, 1e-4);
    slideTo("sound-volume", 3);
    EXPECT_NEAR(AudioManager::Instance->ringingAsrc->volume, 0.8f * 0.3f, 1e-4);
    // The sound toggle is apart from the volumes and works as before.
    EXPECT_EQ(Progress::MusicOn(), 0);

    // A tap at the track's far end from 50 %: one step up, not to the end.
    run("press SettingsButton");
    run("press ReadingButton");
    SceneObject* music = MainMenuScript::Instance->readingMenu->Find("Slider_music-volume");
    const float width = music->size().x * music->lossyScale().x;
    for (auto [x, expected] : {std::pair{0.45f, 60}, std::pair{0.45f, 70}, std::pair{-0.45f, 60}}) {
        s->engine().input().QueueTap({music->position().x + x * width, music->position().y});
        s->Wait(0.1);
        EXPECT_EQ(ReadingProgress::MusicVolume(), expected);
    }
}

TEST_F(ReadingPage, InArabicTheSlidersRunFromTheRight) {
    run("press SettingsButton");
    run("press LanguageButton");
    run("press ListDown");
    s->Wait(1);
    run("press ListDown");
    s->Wait(1);
    run("press Language_local_ar");
    run("press ReadingButton");
    SceneObject* page = MainMenuScript::Instance->readingMenu;
    auto* slider = page->Find("Slider_music-volume")->GetComponent<Slider>();
    EXPECT_TRUE(slider->rightToLeft);
    // The label on the right, the slider on the left of it; full volume's knob at the left.
    EXPECT_GT(page->Find("Label_music-volume")->position().x, slider->gameObject()->position().x);
    EXPECT_LT(slider->knob->position().x, slider->gameObject()->position().x);
    run("slide Slider_music-volume 2");
    EXPECT_EQ(ReadingProgress::MusicVolume(), 20);
    EXPECT_GT(slider->knob->position().x, slider->gameObject()->position().x)
        << "a low volume's knob at the right";
}

TEST_F(ReadingScene, EachTextSpeedTypesAtItsRate) {
    struct Case {
        int step;  // of the text-speed slider: slow, normal, fast, instant
        std::size_t in40Frames;
    };
    // Normal is one character every two frames; slow one every four; fast two a frame.
    for (Case c : {Case{1, 20}, Case{0, 10}, Case{2, 80}}) {
        SetUp();
        if (c.step != 1) slideTo("text-speed", c.step);
        startChapterOne();
        run("go HarbourArrival");
        std::size_t before = typed();
        frames(40);
        EXPECT_NEAR(static_cast<double>(typed() - before), static_cast<double>(c.in40Frames), 2.0)
            << Reading::Describe()[0];
        EXPECT_TRUE(current()->animateText);
    }
}

TEST_F(ReadingScene, InstantShowsTheWholeTextAtOnceAndOneTapMovesOn) {
    slideTo("text-speed", 3);
    startChapterOne();
    run("go HarbourArrival");
    EXPECT_EQ(current()->contentDisplay->text(), current()->text);
    EXPECT_FALSE(current()->animateText);
    run("tap");
    EXPECT_EQ(at(), "PhoneRings");
}

TEST_F(ReadingScene, AutoForwardMovesOnAfterItsWaitWaitsUnderTheMenuAndNeverPastAChoice) {
    slideTo("text-speed", 3);  // instant: the wait starts at once
    choose("auto");
    startChapterOne();
    run("go HarbourArrival");
    const double wait = Reading::AutoForwardWait(Unicode::Length(current()->text));
    s->Wait(wait - 0.5);
    EXPECT_EQ(at(), "HarbourArrival");
    // The in-story menu holds the wait.
    run("press MenuButton");
    s->Wait(5);
    EXPECT_EQ(at(), "HarbourArrival");
    run("press CloseButton");
    s->Wait(0.7);
    EXPECT_EQ(at(), "PhoneRings") << "a longer text waits longer, but this one has waited";

    run("go CrashCold");
    s->Wait(60);
    EXPECT_EQ(at(), "CrashReply");
    EXPECT_TRUE(shown(current()->optionsHolder)) << "the choice waits for the player";
}

TEST_F(ReadingScene, AfterARestartSkipStopsAtTheFirstUnreadPassage) {
    sb::testing::ScratchFolder save;
    open(save.path().string());
    choose("skip");
    startChapterOne();
    EXPECT_TRUE(shown(ReadingScreen::Instance->skipButton));
    run("tap");
    run("tap");
    run("tap");  // HarbourArrival and PhoneRings read
    ASSERT_EQ(at(), "PhoneRings");
    run("press MenuButton");
    run("press HomeButton");
    s->Wait(2);

    open(save.path().string());
    startChapterOne();
    ASSERT_EQ(at(), "HarbourArrival");
    run("press SkipButton");
    s->Wait(1);
    EXPECT_EQ(at(), "PhoneRoommate");
    EXPECT_FALSE(Reading::skipping);
    EXPECT_TRUE(current()->animateText) << "an unread passage types for the player";
}

TEST_F(ReadingScene, ATapStopsSkippingWithoutMovingOn) {
    choose("skip");
    startChapterOne();
    for (const char* p : {"HarbourArrival", "PhoneRings", "PhoneRoommate"})
        run(std::string("go ") + p);
    run("go HarbourArrival");
    run("press SkipButton");
    ASSERT_TRUE(Reading::skipping);
    run("tap");
    EXPECT_FALSE(Reading::skipping);
    const std::string stopped = at();
    s->Wait(2);
    EXPECT_EQ(at(), stopped);
    EXPECT_NE(stopped, "PhoneRoommate") << "stopped before the last read passage";
}

TEST_F(ReadingScene, SkipStopsAtAChangeRoomAChoiceAndTheChapterEnd) {
    choose("skip");
    std::string trail;
    ASSERT_TRUE(s->Run("press Play", trail));
    run("press Play");
    ASSERT_TRUE(sb::testing::WalkChapter(*s, 0, trail)) << trail;
    s->Wait(2);
    run("press Continue");  // the chapter-done popup
    const int gems = Wallet::Current().Balance();

    // Read to the end once; the second time Skip moves through what was read. The list
    // opens on chapter 2 now.
    run("press PreviousButton");
    s->Wait(1);
    run("press Play");
    s->Wait(1.5);
    sb::testing::closeAds(*s);
    s->Wait(2);
    run("go HarbourArrival");
    skip();
    EXPECT_EQ(at(), "FirstLook");
    EXPECT_TRUE(shown(GameControl::Instance->changeRoom));
    EXPECT_FALSE(Reading::skipping);

    run("press ConfirmButton");
    for (int i = 0; i < 50 && at() != "RoomApproval"; ++i) {
        sb::testing::closeAds(*s);
        s->Wait(0.2);
    }
    skip();
    EXPECT_EQ(at(), "CrashReply");
    EXPECT_TRUE(shown(current()->optionsHolder));

    run("go NightEnvelope");
    skip();
    EXPECT_EQ(Unicode::ToUpper(at()), "CHAPTEREND");
    EXPECT_TRUE(shown(current()->gameObject())) << "the chapter end waits for the player";
    EXPECT_EQ(Wallet::Current().Balance(), gems);
}

TEST_F(ReadingScene, SkippingUnreadTextGoesOnUntilAChangeRoomOrAChoice) {
    choose("skip");
    choose("skip-unread");
    startChapterOne();
    ASSERT_EQ(at(), "HarbourArrival");
    skip();
    EXPECT_EQ(at(), "FirstLook") << "past the passages never read, to the change room";
    EXPECT_TRUE(shown(GameControl::Instance->changeRoom));
    run("press ConfirmButton");
    s->Wait(1);
    sb::testing::closeAds(*s);

    run("go CrashCold");
    skip();
    EXPECT_EQ(at(), "CrashReply");
    EXPECT_TRUE(shown(current()->optionsHolder));
    EXPECT_FALSE(Reading::skipping) << "a choice stops skipping unless asked otherwise";
}

TEST_F(ReadingScene, KeepSkippingAfterChoicesGoesOnOnceTheChoiceIsMade) {
    choose("skip");
    choose("skip-unread");
    choose("skip-after-choices");
    startChapterOne();
    run("go CrashCold");
    skip();
    ASSERT_EQ(at(), "CrashReply");
    EXPECT_TRUE(Reading::skipping) << "it waits for the choice, still on";
    s->Wait(3);
    EXPECT_EQ(at(), "CrashReply") << "the player chooses, never the skipping";
    const std::size_t shownBefore = ReadingProgress::History(0).size();
    run("option 1");
    s->Wait(2);
    EXPECT_NE(at(), "CrashReply");
    EXPECT_GE(ReadingProgress::History(0).size(), shownBefore + 3)
        << "skipping went on past the passages after the choice";
}

TEST_F(ReadingScene, AutoForwardWaitsItsChosenDelay) {
    slideTo("text-speed", 3);
    choose("auto");
    slideTo("auto-delay", 9);  // 5 seconds
    EXPECT_NEAR(Reading::AutoForwardWait(0), 5.0, 1e-9);
    startChapterOne();
    run("go HarbourArrival");
    const double wait = Reading::AutoForwardWait(Unicode::Length(current()->text));
    s->Wait(wait - 0.3);
    EXPECT_EQ(at(), "HarbourArrival");
    s->Wait(0.6);
    EXPECT_EQ(at(), "PhoneRings");
}

TEST_F(ReadingScene, TheInStoryMenuHoldsTypingAndTheCues) {
    startChapterOne();
    ASSERT_TRUE(AudioManager::Instance->isAudioOn);
    run("go PhoneRings");
    AudioSource* ring = AudioManager::Instance->ringingAsrc;
    ASSERT_TRUE(ring->isPlaying());
    frames(10);
    run("press MenuButton");
    const std::size_t held = typed();
    s->Wait(2);
    EXPECT_EQ(typed(), held);
    EXPECT_TRUE(ring->paused());
    EXPECT_TRUE(ring->isPlaying()) << "held, not stopped";
    run("press CloseButton");
    EXPECT_FALSE(ring->paused());
    frames(20);
    EXPECT_GT(typed(), held);
}

TEST_F(ReadingScene, CaptionsShowWhileTheirCueSoundsAndGoWhenItStops) {
    choose("captions");
    startChapterOne();
    run("go PhoneRings");
    ASSERT_TRUE(shown(ReadingScreen::Instance->captionBox)) << s->Describe();
    EXPECT_EQ(ReadingScreen::Instance->captionText->text(), "[phone ringing]");
    EXPECT_NE(s->Describe().find("caption: captionRinging"), std::string::npos);
    run("tap");
    run("tap");  // on: the passage stops the ringing as it goes
    EXPECT_EQ(at(), "PhoneRoommate");
    EXPECT_FALSE(shown(ReadingScreen::Instance->captionBox));

    // The school bell ends by itself, and its caption with it.
    run("go QuadBell");
    EXPECT_EQ(ReadingScreen::Instance->captionText->text(), "[school bell]");
    const float length = AudioManager::Instance->schoolRingSound->length;
    s->Wait(length + 0.2);
    EXPECT_FALSE(shown(ReadingScreen::Instance->captionBox));
}

TEST_F(ReadingScene, WithoutCaptionsNoCaptionShows) {
    startChapterOne();
    run("go PhoneRings");
    EXPECT_FALSE(shown(ReadingScreen::Instance->captionBox));
}

TEST_F(ReadingScene, SelfVoicingSendsSpeakerTextAndOptionsInOrder) {
    choose("self-voicing");
    startChapterOne();
    RecordingHostChannel host;
    HostChannel::Install(&host);
    run("go CrashReply");
    PassagScript* node = current();
    std::vector<std::vector<std::string>> said;
    for (const auto& c : host.calls())
        if (c.method == "Speak" || c.method == "StopSpeaking") {
            std::vector<std::string> row{c.method};
            row.insert(row.end(), c.args.begin(), c.args.end());
            said.push_back(row);
        }
    std::vector<std::vector<std::string>> expected = {
        {"StopSpeaking", ""},
        {"Speak", node->charNameDisplay->text(), "en"},
        {"Speak", node->text, "en"},
    };
    for (Text* option : node->options)
        if (option) expected.push_back({"Speak", option->text(), "en"});
    EXPECT_EQ(said, expected);

    // Turned off on the Reading page, it falls silent at once and speaks no more.
    run("press MenuButton");
    run("press HomeButton");
    s->Wait(2);
    std::size_t calls = host.calls().size();
    choose("self-voicing");
    bool stopped = false;
    for (std::size_t i = calls; i < host.calls().size(); ++i)
        stopped = stopped || host.calls()[i].method == "StopSpeaking";
    EXPECT_TRUE(stopped);
    calls = host.calls().size();
    startChapterOne();
    run("go CrashReply");
    for (std::size_t i = calls; i < host.calls().size(); ++i)
        EXPECT_NE(host.calls()[i].method, "Speak");
    HostChannel::Install(nullptr);
}

TEST_F(ReadingScene, WithoutSelfVoicingNothingIsSpoken) {
    startChapterOne();
    RecordingHostChannel host;
    HostChannel::Install(&host);
    run("go CrashReply");
    for (const auto& c : host.calls()) EXPECT_NE(c.method, "Speak");
    HostChannel::Install(nullptr);
}

TEST_F(ReadingScene, HighContrastDarkensTheBoxAndOutlinesTheOptions) {
    startChapterOne();
    run("go CrashReply");
    Image* box = current()->contentDisplay->gameObject()->parent()->GetComponent<Image>();
    EXPECT_NE(box->color.a, 255) << "the box lets the stage show through";
    Image* option = current()->options[0]->gameObject()->parent()->GetComponent<Image>();
    EXPECT_EQ(option->outlineWidth, 0);

    run("press MenuButton");
    run("press HomeButton");
    s->Wait(2);
    choose("contrast");
    run("press Play");
    run("press Play");
    s->Wait(1.5);
    sb::testing::closeAds(*s);
    s->Wait(2);
    run("go CrashReply");
    box = current()->contentDisplay->gameObject()->parent()->GetComponent<Image>();
    option = current()->options[0]->gameObject()->parent()->GetComponent<Image>();
    EXPECT_EQ(box->color.r, 0);
    EXPECT_EQ(box->color.a, 255) << "a solid box";
    EXPECT_EQ(current()->contentDisplay->color.r, 255);
    EXPECT_EQ(current()->options[0]->color.r, 255);
    EXPECT_GE(option->outlineWidth, 6);
}

TEST_F(ReadingScene, ReducedMotionCutsTheCameraToTheSpeaker) {
    // Measured the same way both times: one frame after a passage of the right-hand
    // speaker comes up.
    auto cameraLag = [&] {
        run("go StrangerCast");  // Emma left, Oliver right; on to Oliver's line
        s->Wait(0.5);
        run("go StrangerThought");  // Emma's line: the camera heads left
        Vec3 cam = RefScript::Instance->mainCam->position();
        return std::fabs(cam.x - RefScript::Instance->targetPos.x);
    };
    startChapterOne();
    EXPECT_GT(cameraLag(), 0.05f) << "the camera glides";

    run("press MenuButton");
    run("press HomeButton");
    s->Wait(2);
    choose("reduced-motion");
    startChapterOne();
    EXPECT_LT(cameraLag(), 1e-4f) << "the camera cuts";
}

TEST_F(ReadingScene, ReducedMotionGroundsTheFlyingGem) {
    choose("reduced-motion");
    SceneObject* gem = MainMenuScript::Instance->shop->animatedGem;
    const Vec3 from = gem->position();
    gem->SetActive(true);  // what a reward does
    frames(3);
    EXPECT_LT(std::fabs(gem->position().y - from.y), 1e-3f) << "no flight";
    s->Wait(2);
    EXPECT_FALSE(gem->activeSelf());
}

TEST_F(ReadingScene, HistoryListsTheShownLinesInOrderAfterARestart) {
    sb::testing::ScratchFolder save;
    open(save.path().string());
    startChapterOne();
    // HarbourArrival, PhoneRings, PhoneRoommate, then a location change (the resume point)
    // and StreetBricks.
    for (int i = 0; i < 7 && at() != "StrangerCast"; ++i) {
        run("tap");
        s->Wait(4);
        sb::testing::closeAds(*s);
    }
    std::string before;
    run("history");
    before = s->output();
    ASSERT_NE(before.find("Nataly: Are you here?"), std::string::npos) << before;
    run("press MenuButton");
    run("press HomeButton");
    s->Wait(2);

    open(save.path().string());
    run("press Play");
    run("press Play");
    run("press ContinueButton");
    s->Wait(1.6);
    sb::testing::closeAds(*s);
    s->Wait(4);
    sb::testing::closeAds(*s);
    run("press MenuButton");
    run("press HistoryButton");
    ASSERT_TRUE(shown(ReadingScreen::Instance->historyPanel));
    std::vector<std::string> panel;
    for (const auto& line : ReadingScreen::Instance->historyView->content->children())
        if (line->activeSelf()) panel.push_back(line->Find("Text")->GetComponent<Text>()->text());
    std::vector<ReadingScreen::Line> lines = ReadingScreen::HistoryLines();
    ASSERT_GE(lines.size(), 4u);
    ASSERT_EQ(panel.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(panel[i], lines[i].text);
    EXPECT_EQ(lines[0].text.rfind("Boston in September", 0), 0u) << "oldest first";
    EXPECT_EQ(lines[2].speaker, "Nataly");
    // Resuming at the location change lists each line once.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].text, lines[i - 1].text);
    // Newest at the bottom, and the view opens there.
    EXPECT_NEAR(ReadingScreen::Instance->historyView->verticalNormalizedPosition(), 0.0f, 1e-4);
    EXPECT_TRUE(shown(MainMenuScript::Instance->dropdownMenu)) << "the story still waits";
    const std::string reading = at();
    run("tap");
    EXPECT_EQ(at(), reading) << "a tap on the history does not reach the story";
    run("press CloseButton");
    EXPECT_FALSE(shown(ReadingScreen::Instance->historyPanel));
    // The back key closes the history back to the in-story menu, then the menu.
    run("press HistoryButton");
    run("back");
    EXPECT_FALSE(shown(ReadingScreen::Instance->historyPanel));
    EXPECT_TRUE(shown(MainMenuScript::Instance->dropdownMenu));
    run("back");
    EXPECT_FALSE(shown(MainMenuScript::Instance->dropdownMenu));
    EXPECT_EQ(at(), reading);
}

// Points of the Arabic presentation forms: shaped text, which a voice cannot read.
bool shaped(const std::string& text) {
    for (char32_t c : Unicode::CodePoints(text))
        if ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
    return false;
}

TEST_F(ReadingScene, InArabicThePageRunsRightToLeftAndCaptionsAndVoiceUseArabic) {
    run("press SettingsButton");
    run("press LanguageButton");
    run("press ListDown");
    s->Wait(1);
    run("press ListDown");
    s->Wait(1);
    run("press Language_local_ar");
    run("press ReadingButton");
    run("press Value_captions");
    run("press Value_self-voicing");
    SceneObject* page = MainMenuScript::Instance->readingMenu;
    EXPECT_GT(page->Find("Label_captions")->localPosition().x, 0) << "names on the right";
    EXPECT_LT(page->Find("Value_captions")->localPosition().x, 0) << "values on the left";
    Text* value = page->Find("Value_captions/Text")->GetComponent<Text>();
    EXPECT_TRUE(value->displayOrderRtl);
    EXPECT_TRUE(shaped(value->text())) << value->text();
    run("press BackButton");
    run("press CloseButton");

    startChapterOne();
    run("go PhoneRings");
    ASSERT_TRUE(shown(ReadingScreen::Instance->captionBox));
    EXPECT_EQ(ReadingScreen::Instance->captionText->text(),
              ArabicFixer::Fix(TextManager::GetText("captionRinging"), false, true));
    EXPECT_LT(ReadingScreen::Instance->captionBox->position().x, 540.0f) << "across from the tag";

    RecordingHostChannel host;
    HostChannel::Install(&host);
    run("go CrashReply");
    int spoken = 0;
    for (const auto& c : host.calls())
        if (c.method == "Speak") {
            ++spoken;
            ASSERT_EQ(c.args.size(), 2u);
            EXPECT_EQ(c.args[1], "ar");
            EXPECT_FALSE(shaped(c.args[0])) << c.args[0];
        }
    EXPECT_EQ(spoken, 5) << "speaker, text and three options";
    HostChannel::Install(nullptr);
}

TEST_F(ReadingScene, ALongHistoryOpensOnItsNewestLineAndScrollsBackToTheOldest) {
    startChapterOne();
    for (const char* p :
         {"HarbourArrival", "PhoneRings", "PhoneRoommate", "StreetBricks", "StrangerHelp",
          "StrangerEnvelope", "StrangerSeal", "StrangerLucky", "StrangerLeaves", "StrangerThought",
          "RoomWelcome", "RoomBed", "RoomEmergency", "RoomApproval", "QuadBell", "QuadCrash"})
        run(std::string("go ") + p);
    run("press MenuButton");
    run("press HistoryButton");
    ScrollRect* view = ReadingScreen::Instance->historyView;
    SceneObject* lines = view->content;
    const float viewTop = view->gameObject()->position().y + view->gameObject()->size().y / 2;
    const float viewBottom = viewTop - view->gameObject()->size().y;
    ASSERT_GT(lines->size().y, view->gameObject()->size().y) << "more lines than the view holds";
    auto edges = [](SceneObject* line) {
        const float y = line->position().y, h = line->size().y;
        return std::pair<float, float>{y + h / 2, y - h / 2};
    };
    SceneObject* newest = lines->children().back().get();
    SceneObject* oldest = lines->children().front().get();
    EXPECT_EQ(newest->Find("Text")->GetComponent<Text>()->text(), current()->text);
    EXPECT_GE(edges(newest).second, viewBottom - 1) << "the newest line shows whole";
    EXPECT_LE(edges(newest).first, viewTop + 1);
    EXPECT_GT(edges(oldest).first, viewTop) << "the oldest waits above";
    // The player drags the lines down, again and again, to reach the oldest.
    Input& in = s->engine().input();
    const Vec3 at = view->gameObject()->position();
    const std::string reading = this->at();
    for (int drag = 0; drag < 8; ++drag) {
        in.QueuePress({at.x, at.y + 500});
        s->Wait(kStep);
        for (int i = 1; i <= 10; ++i) {
            in.QueueMove({at.x, at.y + 500 - 100.0f * static_cast<float>(i)});
            s->Wait(kStep);
        }
        in.QueueRelease({at.x, at.y - 500});
        s->Wait(kStep);
    }
    s->Wait(2);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 1.0f, 1e-3);
    EXPECT_NEAR(edges(oldest).first, viewTop, 1.0f) << "the oldest line at the top";
    EXPECT_EQ(this->at(), reading) << "dragging the history never moves the story";
}

TEST_F(ReadingScene, HeadlessSetAcceptsEachSettingAndRefusesWhatIsNotOffered) {
    for (const char* ok : {"set text-speed fast", "set auto on", "set skip on", "set text-size 125",
                           "set contrast on", "set reduced-motion on", "set music-volume 40",
                           "set sound-volume 0", "set captions on", "set self-voicing on"})
        run(ok);
    EXPECT_NE(s->Describe().find("reading: text-speed fast, auto on, skip on, text-size 125, "
                                 "contrast on, reduced-motion on, music-volume 40, sound-volume 0, "
                                 "captions on, self-voicing on"),
              std::string::npos)
        << s->Describe();
    std::string error;
    for (const char* bad :
         {"set text-speed warp", "set text-size 140", "set auto maybe", "set music-volume 101",
          "set music-volume -5", "set loudness 3", "set auto"}) {
        EXPECT_FALSE(s->Run(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    run("set");
    EXPECT_EQ(s->output().rfind("text-speed fast\nauto on\n", 0), 0u) << s->output();
    run("set text-speed normal");
    EXPECT_EQ(s->Describe().find("text-speed"), std::string::npos) << "the default is not listed";
}

}  // namespace
