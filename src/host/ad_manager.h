// The facade through which the game asks the host for ads and sends analytics events,
// and the receiver of the host's two reward-video callbacks. The request operations are
// class-level, so any part of the game calls them without a reference to the component.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace sb {

// The component sits on the main scene's object named HostBridge::kAdManagerObject,
// which must be active for the host's callbacks to arrive.
//
// Reward-video cycle: CheckIfVideoAvailable asks; the host answers later with
// IzAS_statusRewardVideo (isVideoAvailable becomes true); ShowRewardVideo clears both
// flags and plays; IzAS_OdgledaoVideo marks the video watched to the end. Nothing else
// clears the flags. Callers ask for a video only while isVideoAvailable is false.
class AdManager : public Component {
  public:
    AdManager();

    static bool isVideoAvailable;
    static bool didFinishWatchingVideo;

    // Each forwards one host request, skipped without a host; a request the host rejects
    // throws HostError to the caller, so the caller's remaining steps are skipped.
    static void ShowBanner();
    static void HideBanner();
    // Interstitials are paced: none while a full-screen ad covers the game (the
    // application is paused), and none within `interstitialGap` seconds of the last one
    // asked for, counted in real time. A request that comes too soon is dropped with a log
    // line; the caller goes on as if the host had shown nothing.
    static void ShowInterstitial();
    static void ShowInterstitialOnStart();
    // Scene data; 90 seconds unless the scene builders set another gap.
    static constexpr double kDefaultInterstitialGap = 90;
    static double interstitialGap;
    // Real time of the last interstitial asked for, or negative when none was.
    static double lastInterstitialAt;
    static void CheckIfVideoAvailable();
    // Clears both flags first, with or without a host.
    static void ShowRewardVideo();
    static void FlurrySingle(const std::string& _event);
    static void FlurryStackedEvent(const std::string& _eventName, const std::string& _event);

    // Host callbacks; the text is ignored.
    void IzAS_statusRewardVideo(const std::string& ignored);
    void IzAS_OdgledaoVideo(const std::string& ignored);

    void Awake() override;
};

}  // namespace sb
