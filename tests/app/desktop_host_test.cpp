// The desktop host: every request logged, and the phone's ads acted out as overlays that
// run on game time.
#include "app/desktop_host.h"

#include <gtest/gtest.h>

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/ui/ui.h"

using namespace sb;

namespace {

constexpr double kFrame = 1.0 / 60;

class DesktopHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        // The host's own behaviour, each request shown; their pacing has tests of its own.
        AdManager::interstitialGap = 0;
        engine.CreateObject("AdManager")->AddComponent<AdManager>();
        host = std::make_unique<DesktopHost>(engine);
        HostChannel::Install(host.get());
        engine.Step(kFrame);
    }
    void TearDown() override {
        host.reset();
        StaticState::ResetAll();
    }

    void run(double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) engine.Step(kFrame);
    }
    bool shown(const char* name) {
        SceneObject* o = engine.FindObject(name);
        return o && o->activeInHierarchy();
    }
    // Taps the middle of a control as the player would.
    void tap(Button* control) {
        Vec3 p = control->gameObject()->position();
        engine.input().QueueTap({p.x, p.y});
        engine.Step(kFrame);
    }
    // Asks for a reward video and waits until the host has one ready.
    void getVideoReady() {
        AdManager::CheckIfVideoAvailable();
        run(DesktopHost::kRewardVideoLoadSeconds + 2 * kFrame);
        ASSERT_TRUE(AdManager::isVideoAvailable);
    }

    Engine engine;
    std::unique_ptr<DesktopHost> host;
};

TEST_F(DesktopHostTest, EveryRequestIsOneLogLineWithItsArguments) {
    struct Case {
        const char* method;
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {"ShowBanner", {""}, "Desktop host: ShowBanner(\"\")"},
        {"callFlurry", {"chapter***3 done"}, "Desktop host: callFlurry(\"chapter***3 done\")"},
        {"LogLanguageChange",
         {"def -> local_fr"},
         "Desktop host: LogLanguageChange(\"def -> local_fr\")"},
        {"refresh_Native_AdMob", {}, "Desktop host: refresh_Native_AdMob()"},
        {"OpenStore", {"a\"b\\c\nd\te"}, "Desktop host: OpenStore(\"a\\\"b\\\\c\\nd\\x09e\")"},
        {"SetNativeAdsPath", {"x", "y"}, "Desktop host: SetNativeAdsPath(\"x\", \"y\")"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        host->Call(c.method, c.args);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.method;
    }
}

TEST_F(DesktopHostTest, AnUnknownMethodIsLoggedAndRejected) {
    LogCapture log;
    EXPECT_THROW(host->Call("ShowBaner", {""}), HostError);
    EXPECT_THROW(host->CallBool("IsRewardLoaded", {}), HostError);
    EXPECT_TRUE(log.Contains("Desktop host: ShowBaner(\"\")"));
}

TEST_F(DesktopHostTest, BannerShowsAndHidesAtTheBottom) {
    EXPECT_FALSE(shown("DesktopBanner"));
    AdManager::ShowBanner();
    EXPECT_TRUE(host->bannerShown());
    ASSERT_TRUE(shown("DesktopBanner"));
    SceneObject* banner = engine.FindObject("DesktopBanner");
    EXPECT_FLOAT_EQ(banner->position().y - banner->size().y / 2, 0) << "it sits on the bottom edge";
    EXPECT_FLOAT_EQ(banner->size().x, engine.screenSize().x);
    AdManager::HideBanner();
    EXPECT_FALSE(shown("DesktopBanner"));
}

TEST_F(DesktopHostTest, InterstitialClosesItselfAfterAFewSeconds) {
    for (bool onStart : {false, true}) {
        onStart ? AdManager::ShowInterstitialOnStart() : AdManager::ShowInterstitial();
        engine.Step(kFrame);
        EXPECT_TRUE(shown("DesktopInterstitial"));
        run(DesktopHost::kInterstitialSeconds - 0.1);
        EXPECT_TRUE(shown("DesktopInterstitial")) << "still open just before its time";
        run(0.1);
        EXPECT_FALSE(shown("DesktopInterstitial"));
        EXPECT_FALSE(host->interstitialShown());
    }
}

TEST_F(DesktopHostTest, InterstitialClosesAtItsCloseControl) {
    AdManager::ShowInterstitial();
    engine.Step(kFrame);
    tap(host->interstitialCloseButton());
    EXPECT_FALSE(shown("DesktopInterstitial"));
}

TEST_F(DesktopHostTest, TheOverlayCatchesTapsMeantForTheGameBeneath) {
    SceneObject* canvas = engine.CreateObject("GameCanvas");
    canvas->AddComponent<Canvas>();
    SceneObject* play = canvas->AddChild("Play");
    play->SetSize(engine.screenSize());
    int presses = 0;
    play->AddComponent<Button>()->AddListener([&] { ++presses; });
    engine.Step(kFrame);
    Vec2 middle = engine.screenSize() * 0.5f;
    engine.input().QueueTap(middle);
    engine.Step(kFrame);
    ASSERT_EQ(presses, 1);
    AdManager::ShowInterstitial();
    engine.input().QueueTap(middle);
    engine.Step(kFrame);
    EXPECT_EQ(presses, 1);
}

TEST_F(DesktopHostTest, RewardVideoIsReadyAMomentAfterItIsAskedFor) {
    EXPECT_FALSE(host->CallBool("ImaLiVideoReward", {""}));
    EXPECT_TRUE(host->rewardVideoLoading());
    run(DesktopHost::kRewardVideoLoadSeconds - 0.1);
    EXPECT_FALSE(host->rewardVideoReady());
    EXPECT_FALSE(AdManager::isVideoAvailable);
    run(0.1);
    EXPECT_TRUE(host->rewardVideoReady());
    engine.Step(kFrame);
    EXPECT_TRUE(AdManager::isVideoAvailable) << "the host said so through IzAS_statusRewardVideo";

    AdManager::isVideoAvailable = false;
    EXPECT_TRUE(host->CallBool("ImaLiVideoReward", {""}));
    engine.Step(kFrame);
    EXPECT_TRUE(AdManager::isVideoAvailable) << "asking again while one is ready answers at once";
}

TEST_F(DesktopHostTest, RewardVideoWatchedToTheEndIsReportedFinished) {
    getVideoReady();
    AdManager::ShowRewardVideo();
    EXPECT_TRUE(host->rewardVideoPlaying());
    EXPECT_FALSE(host->rewardVideoReady()) << "showing it uses it up";
    run(DesktopHost::kRewardVideoSeconds / 2);
    EXPECT_NEAR(host->rewardVideoProgress(), 0.5, 0.01);
    EXPECT_NEAR(engine.FindObject("ProgressFill")->GetComponent<Image>()->fillAmount, 0.5, 0.01);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);
    run(DesktopHost::kRewardVideoSeconds / 2 + kFrame);
    EXPECT_TRUE(AdManager::didFinishWatchingVideo);
    EXPECT_TRUE(host->rewardVideoEarned());
    EXPECT_TRUE(shown("DesktopRewardVideo")) << "the reward is shown before it closes";
    run(DesktopHost::kRewardEarnedSeconds);
    EXPECT_FALSE(shown("DesktopRewardVideo"));
}

TEST_F(DesktopHostTest, RewardVideoClosedEarlyIsReportedNotFinished) {
    getVideoReady();
    AdManager::ShowRewardVideo();
    run(DesktopHost::kRewardVideoSeconds - 0.5);
    tap(host->rewardVideoCloseButton());
    EXPECT_FALSE(shown("DesktopRewardVideo"));
    run(DesktopHost::kRewardVideoSeconds);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);
}

TEST_F(DesktopHostTest, TestHooksActAsThePlayersControls) {
    getVideoReady();
    AdManager::ShowInterstitial();
    AdManager::ShowRewardVideo();
    host->WatchRewardVideoToEnd();
    EXPECT_TRUE(host->interstitialShown()) << "other timers keep their own time";
    engine.Step(kFrame);
    EXPECT_TRUE(AdManager::didFinishWatchingVideo);
    host->CloseRewardVideoEarly();
    EXPECT_FALSE(shown("DesktopRewardVideo")) << "closing after the end keeps the reward";
    EXPECT_TRUE(AdManager::didFinishWatchingVideo);

    getVideoReady();
    AdManager::ShowRewardVideo();
    host->CloseRewardVideoEarly();
    run(DesktopHost::kRewardVideoSeconds + kFrame);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);
}

TEST_F(DesktopHostTest, ShowingAVideoThatIsNotReadyPlaysNothing) {
    LogCapture log;
    AdManager::ShowRewardVideo();
    run(DesktopHost::kRewardVideoSeconds + 1);
    EXPECT_FALSE(host->rewardVideoPlaying());
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);
    EXPECT_TRUE(log.Contains("Desktop host: no reward video is ready"));
}

TEST_F(DesktopHostTest, NativeAdsAreNeverLoaded) {
    EXPECT_FALSE(HostBridge::IsNativeAdLoaded());
    HostBridge::RefreshNativeAd();
    run(5);
    EXPECT_FALSE(HostBridge::IsNativeAdLoaded());
    HostBridge::SetNativeAdsPath("/tmp/NativeAds");
    EXPECT_EQ(host->nativeAdsPath(), "/tmp/NativeAds");
}

TEST_F(DesktopHostTest, RequestsWithoutAPictureShowANoticeForAMoment) {
    HostBridge::Vibrate();
    EXPECT_EQ(host->notice(), "Vibration");
    HostBridge::OpenStore("org.example.puzzle");
    EXPECT_EQ(host->notice(), "Store page: org.example.puzzle");
    engine.Step(kFrame);
    EXPECT_TRUE(shown("DesktopNotice"));
    run(DesktopHost::kNoticeSeconds);
    EXPECT_FALSE(shown("DesktopNotice"));
    EXPECT_EQ(host->notice(), "");
}

TEST_F(DesktopHostTest, OverlaysOutliveSceneSwitchesAndGoWithTheHost) {
    engine.RegisterScene("next", [](SceneObject&) {});
    AdManager::ShowBanner();
    engine.LoadScene("next");
    engine.Step(kFrame);
    EXPECT_TRUE(shown("DesktopBanner"));
    host.reset();
    EXPECT_EQ(HostChannel::Current(), nullptr);
    engine.Step(kFrame);
    EXPECT_EQ(engine.FindObjectIncludingInactive("DesktopHost"), nullptr);
}

TEST(DesktopHostLifetime, AnEngineTornDownFirstLeavesTheHostSafe) {
    StaticState::ResetAll();
    auto engine = std::make_unique<Engine>();
    DesktopHost host(*engine);
    HostChannel::Install(&host);
    engine.reset();
    EXPECT_EQ(host.overlay(), nullptr);
    EXPECT_NO_THROW(host.Call("ShowBanner", {""}));
    EXPECT_TRUE(host.bannerShown());
}

}  // namespace
