/*
 * Exercises both directions of the link to the host: calls going out through the installed
 * channel, and callbacks coming in through a static queue. The recording host stands in for a real
 * one, noting each call and answering from a table. Callbacks need no installed host, since they
 * are posted and taken through static functions.
 */
#include "platform/services/host_channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/static_state.h"
#include "platform/services/recording_host_channel.h"

using sb::HostCallback;
using sb::HostChannel;
using sb::RecordingHostChannel;

// Resets on both sides of each test, because the installed host outlasts the test body that set
// it.
class HostChannelTest : public ::testing::Test {
  protected:
    void SetUp() override { sb::StaticState::ResetAll(); }
    void TearDown() override { sb::StaticState::ResetAll(); }
};

TEST_F(HostChannelTest, NoHostUntilOneIsInstalled) {
    EXPECT_EQ(HostChannel::Current(), nullptr);
    RecordingHostChannel host;
    HostChannel::Install(&host);
    EXPECT_EQ(HostChannel::Current(), &host);
    sb::StaticState::ResetAll();
    EXPECT_EQ(HostChannel::Current(), nullptr);
}

TEST_F(HostChannelTest, RecordingHostRecordsCallsAndAnswersFromItsTable) {
    RecordingHostChannel host;
    host.SetAnswer("IsNativeAdLoaded", true);
    host.Call("ShowBanner", {""});
    host.Call("LogLanguageChange", {"local_fr -> local_de"});
    EXPECT_TRUE(host.CallBool("IsNativeAdLoaded", {}));
    // A method with no entry in the table answers false, and the question is recorded all the
    // same.
    EXPECT_FALSE(host.CallBool("SomethingElse", {}));
    using Call = RecordingHostChannel::RecordedCall;
    // Both kinds of call share one list, in the order they were made.
    EXPECT_EQ(host.calls(), (std::vector<Call>{{"ShowBanner", {""}},
                                               {"LogLanguageChange", {"local_fr -> local_de"}},
                                               {"IsNativeAdLoaded", {}},
                                               {"SomethingElse", {}}}));
    EXPECT_EQ(host.CountOf("ShowBanner"), 1u);
    // A second answer for the same method replaces the first.
    host.SetAnswer("IsNativeAdLoaded", false);
    EXPECT_FALSE(host.CallBool("IsNativeAdLoaded", {}));
}

TEST_F(HostChannelTest, RejectedMethodThrowsAfterBeingRecorded) {
    RecordingHostChannel host;
    host.FailMethod("Corvina_Reklame");
    host.SetAnswer("IsNativeAdLoaded", true);
    // A failing method throws even if it has an answer: the failure takes precedence over the
    // table.
    host.FailMethod("IsNativeAdLoaded");
    EXPECT_THROW(host.Call("Corvina_Reklame", {""}), sb::HostError);
    EXPECT_THROW(host.CallBool("IsNativeAdLoaded", {}), sb::HostError);
    host.Call("ShowBanner", {""});
    // Both rejected calls appear here, so recording comes before the throw, and a failure does not
    // disturb later calls to other methods.
    EXPECT_EQ(host.methods(),
              (std::vector<std::string>{"Corvina_Reklame", "IsNativeAdLoaded", "ShowBanner"}));
    host.StopFailing("Corvina_Reklame");
    EXPECT_NO_THROW(host.Call("Corvina_Reklame", {""}));
}

TEST_F(HostChannelTest, CallbacksAreTakenInOrderOnce) {
    HostChannel::PostCallback("AdsManager", "IzAS_statusRewardVideo", "");
    HostChannel::PostCallback("NativeAds", "GetNativeAdContent", "Headline*Install");
    EXPECT_EQ(HostChannel::TakeCallbacks(),
              (std::vector<HostCallback>{{"AdsManager", "IzAS_statusRewardVideo", ""},
                                         {"NativeAds", "GetNativeAdContent", "Headline*Install"}}));
    // Taking hands over the whole queue and leaves it empty, so no callback is delivered twice.
    EXPECT_TRUE(HostChannel::TakeCallbacks().empty());
}

TEST_F(HostChannelTest, CallbacksPostedFromOtherThreadsAreAllKept) {
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                HostChannel::PostCallback("Host" + std::to_string(t), "Op", std::to_string(i));
            }
        });
    }
    std::vector<HostCallback> taken;
    // Takes while the threads are still posting, so posting and taking overlap. The target is 4 *
    // 500 = 2000 callbacks, and an empty take yields to let the posters run.
    while (taken.size() < static_cast<std::size_t>(kThreads * kEach)) {
        auto some = HostChannel::TakeCallbacks();
        taken.insert(taken.end(), some.begin(), some.end());
        if (some.empty()) std::this_thread::yield();
    }
    // Once the threads are joined nobody can post any more, so an empty queue here means that no
    // extra callbacks were made.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(HostChannel::TakeCallbacks().empty());
    // Each thread's callbacks keep their own order.
    std::vector<int> next(kThreads, 0);
    for (const auto& cb : taken) {
        // Skips the four letters of "Host", so "Host2" gives 2.
        int t = std::stoi(cb.objectName.substr(4));
        // next[t] holds the number expected next from thread t: its first callback must say "0",
        // the one after it "1". How the threads mix is left open.
        EXPECT_EQ(cb.text, std::to_string(next[t]++));
    }
}
