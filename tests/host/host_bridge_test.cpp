// The host bridge: each host method by its name and arguments, nothing sent without a
// host, and a rejected request raised to the caller.
#include "host/host_bridge.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/services/recording_host_channel.h"

using namespace sb;
using Call = RecordingHostChannel::RecordedCall;

namespace {

// Pairs each bridge operation with a call to run and the host method and arguments it must
// produce. Three tests walk the same table: one checks what is sent, one that nothing is sent or
// logged without a host, and one that a rejection is thrown to the caller. A new entry in the
// table is therefore covered in all three situations. The remaining tests look at joined texts,
// the one request that returns an answer, and the log line for a failure.
struct Request {
    const char* operation;
    std::function<void()> run;
    Call expected;
};

// Every host method the game calls, with the arguments the host relies on: most take one
// empty text, the native-ad methods none at all.
std::vector<Request> everyRequest() {
    // The expected arguments tell one empty text from no argument at all, and the comparison fails
    // if the two are mixed up. LogLanguageChange is listed twice because a missing old language
    // takes its own path and is sent as def.
    return {
        {"ShowBanner", [] { HostBridge::ShowBanner(); }, {"ShowBanner", {""}}},
        {"HideBanner", [] { HostBridge::HideBanner(); }, {"HideBanner", {""}}},
        {"ShowInterstitial", [] { HostBridge::ShowInterstitial(); }, {"Corvina_Reklame", {""}}},
        {"ShowInterstitialOnStart",
         [] { HostBridge::ShowInterstitialOnStart(); },
         {"Corvina_Reklame_Start", {""}}},
        {"AskForRewardVideo", [] { HostBridge::AskForRewardVideo(); }, {"ImaLiVideoReward", {""}}},
        {"ShowRewardVideo", [] { HostBridge::ShowRewardVideo(); }, {"ShowRewardVide0", {""}}},
        {"LogEvent",
         [] { HostBridge::LogEvent("menu_open"); },
         {"callFlurry_single", {"menu_open"}}},
        {"LogStackedEvent",
         [] { HostBridge::LogStackedEvent("chapter", "3 done"); },
         {"callFlurry", {"chapter***3 done"}}},
        {"Vibrate", [] { HostBridge::Vibrate(); }, {"Vibrate", {""}}},
        {"Rate", [] { HostBridge::Rate(); }, {"Rate", {""}}},
        {"Share", [] { HostBridge::Share(); }, {"Share", {""}}},
        {"MoreGames", [] { HostBridge::MoreGames(); }, {"More", {""}}},
        {"LogLanguageChange",
         [] { HostBridge::LogLanguageChange("local_en", "local_ar"); },
         {"LogLanguageChange", {"local_en -> local_ar"}}},
        {"LogLanguageChange (none stored)",
         [] { HostBridge::LogLanguageChange(std::nullopt, "local_fr"); },
         {"LogLanguageChange", {"def -> local_fr"}}},
        {"SetNativeAdsPath",
         [] { HostBridge::SetNativeAdsPath("/data/app/NativeAds"); },
         {"SetNativeAdsPath", {"/data/app/NativeAds"}}},
        {"RefreshNativeAd", [] { HostBridge::RefreshNativeAd(); }, {"refresh_Native_AdMob", {}}},
        {"IsNativeAdLoaded", [] { HostBridge::IsNativeAdLoaded(); }, {"IsNativeAdLoaded", {}}},
        {"ClickNativeAd", [] { HostBridge::ClickNativeAd(); }, {"prikaziNativeP", {}}},
        {"DeleteNativeAdsContent",
         [] { HostBridge::DeleteNativeAdsContent(); },
         {"DeleteNativeAdsContent", {}}},
        {"OpenStore",
         [] { HostBridge::OpenStore("org.example.puzzle"); },
         {"OpenStore", {"org.example.puzzle"}}},
    };
}

class HostBridgeTest : public ::testing::Test {
  protected:
    // No host is installed here. Tests that need one install it themselves, and the test without a
    // host relies on finding none.
    void SetUp() override { StaticState::ResetAll(); }
    void TearDown() override { StaticState::ResetAll(); }
    // The recorder belongs to the fixture, so each test starts with an empty one.
    RecordingHostChannel host;
};

TEST_F(HostBridgeTest, EveryRequestSendsItsMethodAndArguments) {
    HostChannel::Install(&host);
    for (const Request& r : everyRequest()) {
        // Emptied for each entry, so the comparison also proves that the operation sent exactly
        // one request.
        host.Clear();
        r.run();
        EXPECT_EQ(host.calls(), std::vector<Call>{r.expected}) << r.operation;
    }
}

TEST_F(HostBridgeTest, EventTextsReachTheHostUnchanged) {
    HostChannel::Install(&host);
    HostBridge::LogStackedEvent("", "");
    // The texts are joined as they are, with nothing escaped or trimmed: a b, the three asterisks
    // and *x* run together with four asterisks in a row.
    HostBridge::LogStackedEvent("a b", "*x*");
    // An empty old language is a value and is sent as empty text. Only std::nullopt turns into
    // def.
    HostBridge::LogLanguageChange(std::string(), "local_de");
    EXPECT_EQ(host.calls(), (std::vector<Call>{{"callFlurry", {"***"}},
                                               {"callFlurry", {"a b****x*"}},
                                               {"LogLanguageChange", {" -> local_de"}}}));
}

TEST_F(HostBridgeTest, NothingIsSentWithoutAHost) {
    LogCapture log;
    // The rest of the test means nothing if a host is still installed from elsewhere, so this is
    // checked first.
    ASSERT_EQ(HostChannel::Current(), nullptr);
    EXPECT_FALSE(HostBridge::HostPresent());
    for (const Request& r : everyRequest()) EXPECT_NO_THROW(r.run()) << r.operation;
    // With nobody to ask, the answer is false rather than an error, so callers can ask without
    // checking for a host.
    EXPECT_FALSE(HostBridge::IsNativeAdLoaded());
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(log.lines().empty()) << "skipping is silent";
}

TEST_F(HostBridgeTest, ARejectedRequestIsRaisedToTheCaller) {
    HostChannel::Install(&host);
    for (const Request& r : everyRequest()) {
        host.FailMethod(r.expected.method);
        // This holds for IsNativeAdLoaded too: a rejected question throws and is not read as
        // false, unlike a question asked without a host.
        EXPECT_THROW(r.run(), HostError) << r.operation;
        // Lifting the failure and running the same request again shows that a rejection leaves
        // nothing behind in the bridge that would block the next attempt.
        host.StopFailing(r.expected.method);
        EXPECT_NO_THROW(r.run()) << r.operation << " works again once the host accepts it";
    }
}

TEST_F(HostBridgeTest, NativeAdReadinessIsTheHostsAnswer) {
    HostChannel::Install(&host);
    // The recorder answers false until told otherwise. The second question then gives true, so the
    // bridge asks the host anew and does not keep the first answer.
    EXPECT_FALSE(HostBridge::IsNativeAdLoaded());
    host.SetAnswer("IsNativeAdLoaded", true);
    EXPECT_TRUE(HostBridge::IsNativeAdLoaded());
}

TEST_F(HostBridgeTest, AFailureIsWrittenAsOneLineNamingTheOperation) {
    LogCapture log;
    // The line is made of the operation's name, a fixed middle part and the exception's own
    // message, in that order.
    HostBridge::LogFailure("SettingsMenu.Rate", HostError("host rejected Rate"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "SettingsMenu.Rate: host request failed: host rejected Rate");
}

}  // namespace
