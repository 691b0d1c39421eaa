// The game's side of the phone's host application: one function per host method, each
// sending its method name and argument list over the engine's host channel, plus the
// names of the game operations the host calls back and of the objects that receive them.
#pragma once

#include <functional>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/application.h"
#include "platform/services/host_channel.h"

namespace sb {

// Every request is skipped when no host is installed (queries then answer false). A
// request the host rejects throws HostError out of these functions: the caller's
// remaining steps are skipped, and the public operation that started it catches the error
// at its own boundary and writes it with LogFailure.
class HostBridge {
  public:
    // Host methods, as the host spells them.
    static constexpr std::string_view kShowBanner = "ShowBanner";
    static constexpr std::string_view kHideBanner = "HideBanner";
    static constexpr std::string_view kInterstitial = "Corvina_Reklame";
    static constexpr std::string_view kInterstitialOnStart = "Corvina_Reklame_Start";
    static constexpr std::string_view kAskForRewardVideo = "ImaLiVideoReward";
    static constexpr std::string_view kShowRewardVideo = "ShowRewardVide0";
    static constexpr std::string_view kEvent = "callFlurry_single";
    static constexpr std::string_view kStackedEvent = "callFlurry";
    static constexpr std::string_view kVibrate = "Vibrate";
    static constexpr std::string_view kRate = "Rate";
    static constexpr std::string_view kShare = "Share";
    static constexpr std::string_view kMoreGames = "More";
    static constexpr std::string_view kLogLanguageChange = "LogLanguageChange";
    static constexpr std::string_view kSetNativeAdsPath = "SetNativeAdsPath";
    static constexpr std::string_view kRefreshNativeAd = "refresh_Native_AdMob";
    static constexpr std::string_view kIsNativeAdLoaded = "IsNativeAdLoaded";
    static constexpr std::string_view kClickNativeAd = "prikaziNativeP";
    static constexpr std::string_view kDeleteNativeAdsContent = "DeleteNativeAdsContent";
    static constexpr std::string_view kOpenStore = "OpenStore";
    // Self-voicing: speak a text in a language (its code, "en"), after what is spoken
    // already; and cut what is spoken or waiting.
    static constexpr std::string_view kSpeak = "Speak";
    static constexpr std::string_view kStopSpeaking = "StopSpeaking";

    // Game operations the host calls back, and the scene objects that receive them.
    static constexpr std::string_view kAdManagerObject = "AdManager";
    static constexpr std::string_view kRewardVideoAvailable = "IzAS_statusRewardVideo";
    static constexpr std::string_view kRewardVideoWatched = "IzAS_OdgledaoVideo";
    static constexpr std::string_view kNativeAdsObject = "NativeADControl";
    static constexpr std::string_view kNativeAdsPathCallback = "SetNativeAdsPath";
    static constexpr std::string_view kNativeAdContentCallback = "GetNativeAdContent";
    // The phone or the browser sends the app to the background, or is about to end it:
    // everything not yet saved is saved now. The application itself receives it, on every
    // screen.
    static constexpr std::string_view kAppPausedObject = Application::kHostObject;
    static constexpr std::string_view kAppPaused = Application::kPausedOperation;

    // What an old language is called when none was stored before.
    static constexpr std::string_view kNoStoredLanguage = "def";
    static constexpr std::string_view kStackedEventSeparator = "***";

    static bool HostPresent() { return HostChannel::Current() != nullptr; }

    static void ShowBanner();
    static void HideBanner();
    static void ShowInterstitial();
    static void ShowInterstitialOnStart();
    static void AskForRewardVideo();
    static void ShowRewardVideo();
    static void LogEvent(const std::string& eventName);
    // The host receives one text: the name, "***", the event, with no blanks.
    static void LogStackedEvent(const std::string& eventName, const std::string& event);
    static void Vibrate();
    static void Rate();
    static void Share();
    static void MoreGames();
    // Sends "old -> new"; an absent old language is sent as "def".
    static void LogLanguageChange(const std::optional<std::string>& oldCatalogue,
                                  const std::string& newCatalogue);
    static void SetNativeAdsPath(const std::string& folder);
    static void RefreshNativeAd();
    static bool IsNativeAdLoaded();
    static void ClickNativeAd();
    static void DeleteNativeAdsContent();
    static void OpenStore(const std::string& packageName);
    static void Speak(const std::string& text, const std::string& languageCode);
    static void StopSpeaking();

    // The one line a public operation writes when a host request inside it failed.
    static void LogFailure(std::string_view operation, const HostError& error);
    // Runs a request for a caller whose later steps go on without it (the screen flow
    // never waits on the host): a rejected request is logged and reported as false.
    static bool Ask(std::string_view operation, const std::function<void()>& request);
};

}  // namespace sb
