#include "host/host_bridge.h"

#include <vector>

#include "platform/core/log.h"

namespace sb {
namespace {

// The host has no handles for the game to release: a failure leaves nothing behind, so
// it simply travels on to the caller.
void send(std::string_view method, std::vector<std::string> args) {
    HostChannel* host = HostChannel::Current();
    if (!host) return;
    host->Call(std::string(method), args);
}

bool ask(std::string_view method, std::vector<std::string> args) {
    HostChannel* host = HostChannel::Current();
    if (!host) return false;
    return host->CallBool(std::string(method), args);
}

// Most methods take one empty text; the native-ad methods take no arguments at all.
const std::vector<std::string> kEmptyText{""};
const std::vector<std::string> kNoArguments{};

}  // namespace

void HostBridge::ShowBanner() {
    send(kShowBanner, kEmptyText);
}
void HostBridge::HideBanner() {
    send(kHideBanner, kEmptyText);
}
void HostBridge::ShowInterstitial() {
    send(kInterstitial, kEmptyText);
}
void HostBridge::ShowInterstitialOnStart() {
    send(kInterstitialOnStart, kEmptyText);
}
void HostBridge::AskForRewardVideo() {
    send(kAskForRewardVideo, kEmptyText);
}
void HostBridge::ShowRewardVideo() {
    send(kShowRewardVideo, kEmptyText);
}
void HostBridge::LogEvent(const std::string& eventName) {
    send(kEvent, {eventName});
}

void HostBridge::LogStackedEvent(const std::string& eventName, const std::string& event) {
    send(kStackedEvent, {eventName + std::string(kStackedEventSeparator) + event});
}

void HostBridge::Speak(const std::string& text, const std::string& languageCode) {
    send(kSpeak, {text, languageCode});
}
void HostBridge::StopSpeaking() {
    send(kStopSpeaking, kEmptyText);
}

void HostBridge::Vibrate() {
    send(kVibrate, kEmptyText);
}
void HostBridge::Rate() {
    send(kRate, kEmptyText);
}
void HostBridge::Share() {
    send(kShare, kEmptyText);
}
void HostBridge::MoreGames() {
    send(kMoreGames, kEmptyText);
}

void HostBridge::LogLanguageChange(const std::optional<std::string>& oldCatalogue,
                                   const std::string& newCatalogue) {
    std::string from = oldCatalogue ? *oldCatalogue : std::string(kNoStoredLanguage);
    send(kLogLanguageChange, {from + " -> " + newCatalogue});
}

void HostBridge::SetNativeAdsPath(const std::string& folder) {
    send(kSetNativeAdsPath, {folder});
}
void HostBridge::RefreshNativeAd() {
    send(kRefreshNativeAd, kNoArguments);
}
bool HostBridge::IsNativeAdLoaded() {
    return ask(kIsNativeAdLoaded, kNoArguments);
}
void HostBridge::ClickNativeAd() {
    send(kClickNativeAd, kNoArguments);
}
void HostBridge::DeleteNativeAdsContent() {
    send(kDeleteNativeAdsContent, kNoArguments);
}
void HostBridge::OpenStore(const std::string& packageName) {
    send(kOpenStore, {packageName});
}

bool HostBridge::Ask(std::string_view operation, const std::function<void()>& request) {
    try {
        request();
        return true;
    } catch (const HostError& e) {
        LogFailure(operation, e);
        return false;
    }
}

void HostBridge::LogFailure(std::string_view operation, const HostError& error) {
    Log::Write(std::string(operation) + ": host request failed: " + error.what());
}

}  // namespace sb
