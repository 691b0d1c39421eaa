// The ads facade: its requests, the reward-video flags and the host's two callbacks.
#include "host/ad_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/host_bridge.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/services/recording_host_channel.h"

using namespace sb;
using Call = RecordingHostChannel::RecordedCall;

namespace {

class AdManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        // Each request reaches the host; their pacing has tests of its own.
        AdManager::interstitialGap = 0;
        HostChannel::Install(&host);
        object = engine.CreateObject("AdManager");
        ads = object->AddComponent<AdManager>();
        engine.Step(1.0 / 60);
    }
    void TearDown() override { StaticState::ResetAll(); }

    // The host answers between frames, as the engine delivers its callbacks.
    void hostCalls(const char* operation) {
        HostChannel::PostCallback("AdManager", operation, "");
        engine.Step(1.0 / 60);
    }

    Engine engine;
    RecordingHostChannel host;
    SceneObject* object = nullptr;
    AdManager* ads = nullptr;
};

TEST_F(AdManagerTest, EveryRequestForwardsItsHostMethod) {
    struct Case {
        const char* operation;
        std::function<void()> run;
        Call expected;
    };
    const Case cases[] = {
        {"ShowBanner", [] { AdManager::ShowBanner(); }, {"ShowBanner", {""}}},
        {"HideBanner", [] { AdManager::HideBanner(); }, {"HideBanner", {""}}},
        {"ShowInterstitial", [] { AdManager::ShowInterstitial(); }, {"Corvina_Reklame", {""}}},
        {"ShowInterstitialOnStart",
         [] { AdManager::ShowInterstitialOnStart(); },
         {"Corvina_Reklame_Start", {""}}},
        {"CheckIfVideoAvailable",
         [] { AdManager::CheckIfVideoAvailable(); },
         {"ImaLiVideoReward", {""}}},
        {"ShowRewardVideo", [] { AdManager::ShowRewardVideo(); }, {"ShowRewardVide0", {""}}},
        {"FlurrySingle",
         [] { AdManager::FlurrySingle("shop_opened"); },
         {"callFlurry_single", {"shop_opened"}}},
        {"FlurryStackedEvent",
         [] { AdManager::FlurryStackedEvent("gems", "bought 5"); },
         {"callFlurry", {"gems***bought 5"}}},
    };
    for (const Case& c : cases) {
        host.Clear();
        c.run();
        EXPECT_EQ(host.calls(), std::vector<Call>{c.expected}) << c.operation;
        host.FailMethod(c.expected.method);
        EXPECT_THROW(c.run(), HostError) << c.operation << " raises a rejection to its caller";
    }
}

TEST_F(AdManagerTest, RewardVideoCycle) {
    EXPECT_FALSE(AdManager::isVideoAvailable);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);

    AdManager::CheckIfVideoAvailable();
    EXPECT_FALSE(AdManager::isVideoAvailable) << "asking changes nothing until the host answers";
    hostCalls("IzAS_statusRewardVideo");
    EXPECT_TRUE(AdManager::isVideoAvailable);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);

    AdManager::ShowRewardVideo();
    EXPECT_FALSE(AdManager::isVideoAvailable);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);
    hostCalls("IzAS_OdgledaoVideo");
    EXPECT_TRUE(AdManager::didFinishWatchingVideo);
    EXPECT_FALSE(AdManager::isVideoAvailable);

    hostCalls("IzAS_OdgledaoVideo");
    EXPECT_TRUE(AdManager::didFinishWatchingVideo) << "a second confirmation changes nothing";
    engine.Step(10.0);
    EXPECT_TRUE(AdManager::didFinishWatchingVideo) << "nothing but the next video clears it";

    AdManager::ShowRewardVideo();
    EXPECT_FALSE(AdManager::didFinishWatchingVideo) << "a stale result is cleared";
    EXPECT_EQ(host.methods(),
              (std::vector<std::string>{"ImaLiVideoReward", "ShowRewardVide0", "ShowRewardVide0"}));
}

TEST_F(AdManagerTest, AvailabilityThatArrivesUnaskedStillCounts) {
    hostCalls("IzAS_statusRewardVideo");
    EXPECT_TRUE(AdManager::isVideoAvailable);
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(AdManagerTest, ShowRewardVideoClearsTheFlagsEvenWhenNoRequestIsMade) {
    for (bool rejecting : {false, true}) {
        AdManager::isVideoAvailable = AdManager::didFinishWatchingVideo = true;
        if (rejecting) {
            host.FailMethod("ShowRewardVide0");
            EXPECT_THROW(AdManager::ShowRewardVideo(), HostError);
        } else {
            HostChannel::Install(nullptr);
            EXPECT_NO_THROW(AdManager::ShowRewardVideo());
            HostChannel::Install(&host);
        }
        EXPECT_FALSE(AdManager::isVideoAvailable) << (rejecting ? "host rejects" : "no host");
        EXPECT_FALSE(AdManager::didFinishWatchingVideo) << (rejecting ? "host rejects" : "no host");
    }
    EXPECT_EQ(host.methods(), std::vector<std::string>{"ShowRewardVide0"})
        << "only the rejected request reached a host";
}

TEST_F(AdManagerTest, CallbacksArriveOnlyWhileTheObjectIsActive) {
    object->SetActive(false);
    LogCapture log;
    hostCalls("IzAS_statusRewardVideo");
    EXPECT_FALSE(AdManager::isVideoAvailable);
    EXPECT_TRUE(log.ContainsText("missing object AdManager"));
}

TEST_F(AdManagerTest, ACopyOnAnotherObjectSaysWhereTheHostLooks) {
    LogCapture log;
    engine.CreateObject("Ads")->AddComponent<AdManager>();
    EXPECT_TRUE(log.Contains("AdManager is on 'Ads'; the host's callbacks go to 'AdManager'"));
    log.Clear();
    engine.CreateObject("AdManager")->AddComponent<AdManager>();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdManagerTest, AFreshProcessStartsIdle) {
    AdManager::isVideoAvailable = AdManager::didFinishWatchingVideo = true;
    StaticState::ResetAll();
    EXPECT_FALSE(AdManager::isVideoAvailable);
    EXPECT_FALSE(AdManager::didFinishWatchingVideo);
}

}  // namespace
