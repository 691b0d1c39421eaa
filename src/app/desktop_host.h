// The host the game talks to on the desktop, standing in for the phone's host application:
// it logs every request and shows the ads as overlays over the game (a banner strip, a
// full-screen interstitial, a reward video with a progress bar), answering as a phone does.
#pragma once

#include <string>
#include <vector>

#include "platform/services/host_channel.h"

namespace sb {

class Button;
class DesktopHostClock;
class Engine;
class Image;
class SceneObject;
class Text;

// Construct it after the engine and install it with HostChannel::Install. Its overlays
// live under one canvas on the engine's persistent root, drawn over the game, and its
// timers run on game time (the engine's frame steps), so headless play is deterministic.
//
// Reward videos: a request for one makes it ready kRewardVideoLoadSeconds later, when the
// host calls IzAS_statusRewardVideo back; showing it plays it for kRewardVideoSeconds.
// Watched to the end, the host calls IzAS_OdgledaoVideo back; closed early, it calls
// nothing back.
//
// Native ads: with serveNativeAds set, a request for one ("refresh_Native_AdMob") loads it
// kNativeAdLoadSeconds later: the host writes its picture into the native-ads folder as
// "mainImageNativeAd.png" (a copy of kNativeAdPicture from the content), calls
// GetNativeAdContent back with its headline and call to action, and answers
// "IsNativeAdLoaded" with true until the ad is clicked or dropped; a click loads the next
// one. Without serveNativeAds no native ad is ever loaded. Self-voicing ("Speak",
// "StopSpeaking") goes to the installed Speech (the window's espeak-ng voices); without one
// the log line is all. A method the host does not know is rejected with HostError, as a
// phone's host rejects it.
class DesktopHost : public HostChannel {
  public:
    static constexpr double kInterstitialSeconds = 5.0;
    static constexpr double kRewardVideoLoadSeconds = 1.0;
    static constexpr double kRewardVideoSeconds = 5.0;
    // How long "Reward earned" stays before the video closes itself.
    static constexpr double kRewardEarnedSeconds = 1.5;
    // How long a request without a picture of its own (vibration, rating, ...) is noted.
    static constexpr double kNoticeSeconds = 2.0;
    static constexpr int kSortingOrder = 1000;
    static constexpr double kNativeAdLoadSeconds = 1.0;
    static constexpr const char* kNativeAdPicture = "UI/promo/native_ad.png";
    static constexpr const char* kNativeAdContent = "Desktop native ad*LEARN MORE";

    bool serveNativeAds = false;

    explicit DesktopHost(Engine& engine);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void Call(const std::string& method, const std::vector<std::string>& args) override;
    bool CallBool(const std::string& method, const std::vector<std::string>& args) override;

    bool bannerShown() const { return bannerShown_; }
    bool interstitialShown() const { return interstitialLeft_ > 0; }
    bool rewardVideoLoading() const { return supply_ == Supply::Loading; }
    bool rewardVideoReady() const { return supply_ == Supply::Ready; }
    bool rewardVideoPlaying() const { return playback_ == Playback::Playing; }
    bool rewardVideoEarned() const { return playback_ == Playback::Earned; }
    // 0 when the video starts, 1 when it has played to the end.
    double rewardVideoProgress() const;
    // The notice line of the last request without a picture of its own; "" when none shows.
    std::string notice() const;
    const std::string& nativeAdsPath() const { return nativeAdsPath_; }
    bool nativeAdLoaded() const { return native_ == Supply::Ready; }

    // Test hooks: the player's two ways out of a reward video, and the interstitial's
    // close control. Each does what the matching control does.
    void WatchRewardVideoToEnd();
    void CloseRewardVideoEarly();
    void CloseInterstitial();

    // The overlay canvas and its controls, for screenshots and scene tests; null once the
    // engine has removed them.
    SceneObject* overlay() const { return root_; }
    Button* interstitialCloseButton() const { return interstitialClose_; }
    Button* rewardVideoCloseButton() const { return videoClose_; }

  private:
    enum class Supply { None, Loading, Ready };
    enum class Playback { None, Playing, Earned };
    struct Placement;

    bool dispatch(const std::string& method, const std::vector<std::string>& args);
    void tick(double dt);
    void build(Engine& engine);
    void layout();
    void refresh();
    void showInterstitial(bool onStart);
    void showRewardVideo();
    void finishRewardVideo();
    void closeRewardVideo();
    void showNotice(std::string text);
    void requestNativeAd();
    void deliverNativeAd();
    void overlayGone();

    bool bannerShown_ = false;
    double interstitialLeft_ = 0;
    Supply supply_ = Supply::None;
    double loadLeft_ = 0;
    Playback playback_ = Playback::None;
    double playElapsed_ = 0;
    double earnedLeft_ = 0;
    std::string notice_;
    double noticeLeft_ = 0;
    std::string nativeAdsPath_;
    Supply native_ = Supply::None;
    double nativeLoadLeft_ = 0;

    SceneObject* root_ = nullptr;
    DesktopHostClock* clock_ = nullptr;
    std::vector<Placement> placements_;
    float laidOutWidth_ = 0, laidOutHeight_ = 0;
    SceneObject* banner_ = nullptr;
    SceneObject* interstitial_ = nullptr;
    Text* interstitialKind_ = nullptr;
    Text* interstitialCountdown_ = nullptr;
    Button* interstitialClose_ = nullptr;
    SceneObject* video_ = nullptr;
    Image* videoFill_ = nullptr;
    Text* videoStatus_ = nullptr;
    Text* videoHint_ = nullptr;
    Button* videoClose_ = nullptr;
    SceneObject* noticeBox_ = nullptr;
    Text* noticeText_ = nullptr;
};

}  // namespace sb
