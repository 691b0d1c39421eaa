// Interstitials as a player meets them: one at launch, none back to back, none within the
// scene data's gap of the last; the game's sound holds under a full-screen ad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/story_walk.h"
#include "host/ad_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "stage/audio_manager.h"

using namespace sb;

namespace {

// Searching backwards from position 0 can match only at the start of the line, so a line that
// mentions the text further on does not count.
bool isInterstitialLine(const std::string& line) {
    return line.rfind("Desktop host: Corvina_Reklame", 0) == 0;
}

// The moments (real time) at which the host was asked for an interstitial, frame by frame.
struct AdWatch {
    LogCapture log;
    std::vector<double> shownAt;
    // The number of log lines already looked at, so that each line is counted once.
    std::size_t seen = 0;

    // Has to run after every frame: a request gets the engine's time at this call, so a skipped
    // frame would date it too late.
    void After(Engine& e) {
        for (; seen < log.lines().size(); ++seen)
            if (isInterstitialLine(log.lines()[seen])) shownAt.push_back(e.realTime());
    }
};

PlaySession::Options fromLaunch() {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.startOnLoadingScreen = true;
    return o;
}

// The latest voice of the source's clip that has not stopped, since the same clip may have played
// before. Null when the backend is not the silent one or the source has no clip. The tests look it
// up again after each wait, as the list may have changed.
const SilentAudioBackend::Voice* voiceOf(PlaySession& s, const AudioSource* source) {
    (void)s;
    auto* silent = dynamic_cast<SilentAudioBackend*>(&AudioBackend::Current());
    if (!silent || !source || !source->clip) return nullptr;
    const SilentAudioBackend::Voice* last = nullptr;
    for (const auto& v : silent->voices())
        if (v.clip == source->clip->name && !v.stopped) last = &v;
    return last;
}

}  // namespace

TEST(AdPacing, ChapterOneFromLaunchShowsOneAdAtLaunchAndKeepsTheGapAfter) {
    PlaySession s(fromLaunch());
    ASSERT_TRUE(s.ok()) << s.error();
    AdWatch watch;
    // Set before the first command, so that the frames of the launch are watched too.
    s.SetFrameStep([&](double dt) {
        s.engine().Step(dt);
        watch.After(s.engine());
    });
    std::string error;
    ASSERT_TRUE(s.Run("wait 4", error)) << error;
    ASSERT_TRUE(s.Run("press Continue", error)) << error << "\n" << s.Describe();
    s.Wait(1);
    sb::testing::closeAds(s);
    // Leaves time for a second interstitial to come up after the first is closed; the count below
    // would then show it.
    s.Wait(3);
    sb::testing::closeAds(s);
    EXPECT_EQ(watch.shownAt.size(), 1u) << "launch shows one interstitial, not two";

    ASSERT_TRUE(s.Run("press Play", error)) << error << "\n" << s.Describe();
    ASSERT_TRUE(s.Run("press Play", error)) << error << "\n" << s.Describe();
    std::string trail;
    ASSERT_TRUE(sb::testing::WalkChapter(s, 0, trail)) << "stopped at " << trail;
    for (std::size_t i = 1; i < watch.shownAt.size(); ++i)
        EXPECT_GE(watch.shownAt[i] - watch.shownAt[i - 1], AdManager::kDefaultInterstitialGap)
            << "interstitials " << i << " and " << i + 1;
    const double played = s.engine().realTime();
    // One at launch and one for each full gap since: a run of three and a half gaps allows 1 + 3 =
    // 4.
    EXPECT_LE(watch.shownAt.size(),
              1 + static_cast<std::size_t>(played / AdManager::kDefaultInterstitialGap))
        << "in " << played << " s";
    std::printf("chapter 1 from launch: %zu interstitials in %.0f s\n", watch.shownAt.size(),
                played);
}

TEST(AdPacing, ARequestWithinTheGapOrUnderAnotherAdIsDropped) {
    PlaySession::Options o = fromLaunch();
    o.startOnLoadingScreen = false;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    sb::testing::closeAds(s);
    // Begins only after the launch's ads are closed, so the counts below start from 0.
    LogCapture log;
    // Counts over the whole capture each time, so the expected numbers are running totals: the
    // last case expects 1 because nothing was added to the third.
    auto asked = [&] {
        std::size_t n = 0;
        for (const auto& l : log.lines()) n += isInterstitialLine(l);
        return n;
    };
    struct Case {
        const char* what;
        double waitBefore;
        std::size_t expected;  // requests the host has seen after it
    };
    // The main menu's interstitial at start opened the gap.
    const Case cases[] = {
        {"at once after the last", 0, 0},
        {"a second before the gap ends", AdManager::kDefaultInterstitialGap - 2, 0},
        {"once the gap is over", 2.5, 1},
        {"while that one still shows", 1, 1},
    };
    for (const Case& c : cases) {
        // The waits add up: by the third case 0, the gap less 2, and 2.5 seconds have passed, half
        // a second more than the gap.
        s.Wait(c.waitBefore);
        AdManager::ShowInterstitial();
        EXPECT_EQ(asked(), c.expected) << c.what;
    }
    EXPECT_TRUE(log.ContainsText("AdManager: interstitial dropped"));
}

TEST(AdPacing, MusicHoldsUnderAFullScreenAdAndGoesOnAfter) {
    PlaySession::Options o = fromLaunch();
    o.startOnLoadingScreen = false;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    sb::testing::closeAds(s);
    // Without this wait the request below would fall within the gap of the launch's interstitial
    // and be dropped, and no ad would cover the game.
    s.Wait(AdManager::kDefaultInterstitialGap + 1);
    AudioManager* audio = AudioManager::Instance;
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->musicAsrc && audio->musicAsrc->isPlaying()) << "the home screen's music";
    const SilentAudioBackend::Voice* music = voiceOf(s, audio->musicAsrc);
    ASSERT_NE(music, nullptr);
    // A negative value stands for a voice that is not paused; under the ad it is expected to be 0
    // or more.
    EXPECT_LT(music->pausedAt, 0);

    AdManager::ShowInterstitial();
    s.Wait(0.5);
    ASSERT_TRUE(s.engine().paused()) << "the ad covers the game";
    music = voiceOf(s, audio->musicAsrc);
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->pausedAt, 0) << "the music waits under the ad";
    EXPECT_TRUE(audio->effectsAsrc->paused());

    sb::testing::closeAds(s);
    // Gives the engine a few frames to take up the sound again before it is checked.
    s.Wait(0.1);
    music = voiceOf(s, audio->musicAsrc);
    ASSERT_NE(music, nullptr);
    EXPECT_LT(music->pausedAt, 0) << "and goes on after it";
    EXPECT_FALSE(audio->effectsAsrc->paused());
}
