#include "host/ad_manager.h"

#include "host/host_bridge.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"

namespace sb {

bool AdManager::isVideoAvailable = false;
bool AdManager::didFinishWatchingVideo = false;
double AdManager::interstitialGap = AdManager::kDefaultInterstitialGap;
double AdManager::lastInterstitialAt = -1;

namespace {
const bool registered = StaticState::Register([] {
    AdManager::isVideoAvailable = false;
    AdManager::didFinishWatchingVideo = false;
    AdManager::interstitialGap = AdManager::kDefaultInterstitialGap;
    AdManager::lastInterstitialAt = -1;
});

// True when an interstitial may show now; the caller that gets true sends it.
bool interstitialAllowed(const char* what) {
    Engine& e = Engine::Current();
    if (e.paused()) {
        Log::Write(std::string("AdManager: ") + what + " dropped, a full-screen ad is showing");
        return false;
    }
    const double now = e.realTime();
    if (AdManager::lastInterstitialAt >= 0 &&
        now - AdManager::lastInterstitialAt < AdManager::interstitialGap) {
        Log::Write(std::string("AdManager: ") + what + " dropped, the last one was " +
                   std::to_string(static_cast<int>(now - AdManager::lastInterstitialAt)) +
                   " s ago");
        return false;
    }
    return true;
}

void noteInterstitial() {
    if (HostBridge::HostPresent()) AdManager::lastInterstitialAt = Engine::Current().realTime();
}
}  // namespace

AdManager::AdManager() {
    (void)registered;
    OnMessage(std::string(HostBridge::kRewardVideoAvailable),
              [this](const std::string& text) { IzAS_statusRewardVideo(text); });
    OnMessage(std::string(HostBridge::kRewardVideoWatched),
              [this](const std::string& text) { IzAS_OdgledaoVideo(text); });
}

void AdManager::Awake() {
    // The host addresses its callbacks by object name; on an object of another name the
    // reward-video flags would never change, which is hard to see from the outside.
    if (gameObject()->name() != HostBridge::kAdManagerObject)
        Log::Write("AdManager is on '" + gameObject()->name() + "'; the host's callbacks go to '" +
                   std::string(HostBridge::kAdManagerObject) + "'");
}

void AdManager::ShowBanner() {
    HostBridge::ShowBanner();
}
void AdManager::HideBanner() {
    HostBridge::HideBanner();
}
void AdManager::ShowInterstitial() {
    if (!interstitialAllowed("interstitial")) return;
    HostBridge::ShowInterstitial();
    noteInterstitial();
}
void AdManager::ShowInterstitialOnStart() {
    if (!interstitialAllowed("start-up interstitial")) return;
    HostBridge::ShowInterstitialOnStart();
    noteInterstitial();
}
void AdManager::CheckIfVideoAvailable() {
    HostBridge::AskForRewardVideo();
}

void AdManager::ShowRewardVideo() {
    // Cleared before the host is asked, so a stale result of an earlier video never
    // counts for this one, even when there is no host to play it.
    isVideoAvailable = false;
    didFinishWatchingVideo = false;
    HostBridge::ShowRewardVideo();
}

void AdManager::FlurrySingle(const std::string& _event) {
    HostBridge::LogEvent(_event);
}

void AdManager::FlurryStackedEvent(const std::string& _eventName, const std::string& _event) {
    HostBridge::LogStackedEvent(_eventName, _event);
}

void AdManager::IzAS_statusRewardVideo(const std::string&) {
    isVideoAvailable = true;
}
void AdManager::IzAS_OdgledaoVideo(const std::string&) {
    didFinishWatchingVideo = true;
}

}  // namespace sb
