#include "app/desktop_host.h"
#include "app/palette.h"
#include "app/ui_build.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "host/host_bridge.h"
#include "host/native_ad_control.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/speech.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui.h"

namespace sb {

// Drives the host's timers from the frame loop, and tells the host when the engine
// removes the overlay (a scene switch never does; tearing the engine down does).
class DesktopHostClock : public Component {
  public:
    std::function<void(double)> tick;
    std::function<void()> gone;
    std::function<bool()> counting;  // a timer of the host's runs

    ~DesktopHostClock() override {
        if (gone) gone();
    }
    void Update() override {
        if (tick) tick(engine().deltaTime());
    }
    double SecondsUntilChange() const override {
        return counting && counting() ? 0 : Engine::kNothingDue;
    }
    void Detach() {
        tick = nullptr;
        gone = nullptr;
        counting = nullptr;
    }
};

// Where one overlay element goes, in a design space 1080 pixels wide that is scaled to
// the screen's width: centred at `anchor` (-1 to 1 of the parent's half size) moved by
// `offset`, of `size`, or filling its parent.
struct DesktopHost::Placement {
    SceneObject* object;
    Vec2 anchor;
    Vec2 offset;
    Vec2 size;
    bool fill = false;
    Text* text = nullptr;
    int fontSize = 0;
    Image* image = nullptr;
    float cornerRadius = 0;
};

namespace {

constexpr float kDesignWidth = 1080;
// A pill's corner radius as a part of its height. Slightly below a half, because corner
// arcs that meet exactly leave a seam in the drawing.
constexpr float kPillRoundness = 0.46f;
// Timers end when what is left is below this, so fixed steps that add up to a duration
// in floating point end it in the step that reaches it.
constexpr double kTimerSlack = 1e-6;

// Arguments as the log shows them: quoted, with quotes, backslashes and control
// characters escaped, so one request is always one readable line.
std::string quoted(const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (unsigned char c : args[i]) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    return out;
}

std::string secondsLeft(const char* prefix, double left) {
    int whole = static_cast<int>(std::ceil(left - kTimerSlack));
    return std::string(prefix) + std::to_string(whole < 0 ? 0 : whole) + " s";
}

bool lapse(double& left, double dt) {
    left -= dt;
    if (left > kTimerSlack) return false;
    left = 0;
    return true;
}

}  // namespace

DesktopHost::DesktopHost(Engine& engine) {
    build(engine);
}

DesktopHost::~DesktopHost() {
    if (HostChannel::Current() == this) HostChannel::Install(nullptr);
    if (!root_) return;
    clock_->Detach();
    // Hidden at once, so no control of a host that is gone can be pressed before the
    // removal at the end of the frame.
    root_->SetActive(false);
    root_->Destroy();
}

// ---------------------------------------------------------------- requests

void DesktopHost::Call(const std::string& method, const std::vector<std::string>& args) {
    dispatch(method, args);
}

bool DesktopHost::CallBool(const std::string& method, const std::vector<std::string>& args) {
    return dispatch(method, args);
}

bool DesktopHost::dispatch(const std::string& method, const std::vector<std::string>& args) {
    Log::Write("Desktop host: " + method + "(" + quoted(args) + ")");
    const std::string first = args.empty() ? std::string() : args.front();
    bool answer = false;
    if (method == HostBridge::kShowBanner) {
        bannerShown_ = true;
    } else if (method == HostBridge::kHideBanner) {
        bannerShown_ = false;
    } else if (method == HostBridge::kInterstitial) {
        showInterstitial(false);
    } else if (method == HostBridge::kInterstitialOnStart) {
        showInterstitial(true);
    } else if (method == HostBridge::kAskForRewardVideo) {
        if (supply_ == Supply::Ready) {
            HostChannel::PostCallback(std::string(HostBridge::kAdManagerObject),
                                      std::string(HostBridge::kRewardVideoAvailable), "");
        } else if (supply_ == Supply::None) {
            supply_ = Supply::Loading;
            loadLeft_ = kRewardVideoLoadSeconds;
        }
        answer = supply_ == Supply::Ready;
    } else if (method == HostBridge::kShowRewardVideo) {
        showRewardVideo();
    } else if (method == HostBridge::kEvent || method == HostBridge::kStackedEvent ||
               method == HostBridge::kLogLanguageChange) {
        // Analytics have nothing to show; the log line is all.
    } else if (method == HostBridge::kRefreshNativeAd) {
        requestNativeAd();
    } else if (method == HostBridge::kClickNativeAd) {
        showNotice("Native ad opened");
        if (native_ == Supply::Ready) native_ = Supply::None;
        requestNativeAd();
    } else if (method == HostBridge::kDeleteNativeAdsContent) {
        if (native_ == Supply::Ready) native_ = Supply::None;
    } else if (method == HostBridge::kIsNativeAdLoaded) {
        answer = native_ == Supply::Ready;
    } else if (method == HostBridge::kSetNativeAdsPath) {
        nativeAdsPath_ = first;
    } else if (method == HostBridge::kVibrate) {
        showNotice("Vibration");
    } else if (method == HostBridge::kRate) {
        showNotice("Rating page opened");
    } else if (method == HostBridge::kShare) {
        showNotice("Sharing offered");
    } else if (method == HostBridge::kMoreGames) {
        showNotice("More games shown");
    } else if (method == HostBridge::kSpeak) {
        // Without a voice backend (headless play) the log line above is all.
        if (Speech* speech = Speech::Current())
            speech->Speak(first, args.size() > 1 ? args[1] : std::string("en"));
    } else if (method == HostBridge::kStopSpeaking) {
        if (Speech* speech = Speech::Current()) speech->Stop();
    } else if (method == HostBridge::kOpenStore) {
        showNotice("Store page: " + first);
    } else {
        throw HostError("the host has no method " + method);
    }
    refresh();
    return answer;
}

void DesktopHost::showInterstitial(bool onStart) {
    interstitialLeft_ = kInterstitialSeconds;
    if (interstitialKind_)
        interstitialKind_->SetText(onStart ? "Shown when the game starts"
                                           : "Shown between screens of the game");
}

void DesktopHost::showRewardVideo() {
    if (supply_ != Supply::Ready) {
        // Nothing to play, so nothing is watched and no callback follows.
        Log::Write("Desktop host: no reward video is ready");
        return;
    }
    supply_ = Supply::None;
    playback_ = Playback::Playing;
    playElapsed_ = 0;
}

void DesktopHost::requestNativeAd() {
    if (!serveNativeAds || native_ != Supply::None) return;
    native_ = Supply::Loading;
    nativeLoadLeft_ = kNativeAdLoadSeconds;
}

void DesktopHost::deliverNativeAd() {
    native_ = Supply::None;
    if (nativeAdsPath_.empty() || !Files::DirectoryExists(nativeAdsPath_)) {
        Log::Write("Desktop host: no native-ads folder to write into");
        return;
    }
    Resources* content = Resources::Current();
    std::string source = content ? content->ResolveFile(kNativeAdPicture) : std::string();
    std::optional<std::string> bytes = source.empty() ? std::nullopt : Files::ReadFile(source);
    const std::string target = nativeAdsPath_ + "/" + NativeADControl::kImageName + ".png";
    if (!bytes || !Files::WriteFile(target, *bytes)) {
        Log::Write("Desktop host: cannot write the native ad's picture to " + target);
        return;
    }
    native_ = Supply::Ready;
    Log::Write("Desktop host: native ad loaded");
    HostChannel::PostCallback(std::string(HostBridge::kNativeAdsObject),
                              std::string(HostBridge::kNativeAdContentCallback), kNativeAdContent);
}

void DesktopHost::showNotice(std::string text) {
    notice_ = std::move(text);
    noticeLeft_ = kNoticeSeconds;
    if (noticeText_) noticeText_->SetText(notice_);
}

// ---------------------------------------------------------------- the player's controls

void DesktopHost::WatchRewardVideoToEnd() {
    if (playback_ != Playback::Playing) return;
    finishRewardVideo();
    refresh();
}

void DesktopHost::finishRewardVideo() {
    playElapsed_ = kRewardVideoSeconds;
    playback_ = Playback::Earned;
    earnedLeft_ = kRewardEarnedSeconds;
    Log::Write("Desktop host: reward video watched to the end");
    HostChannel::PostCallback(std::string(HostBridge::kAdManagerObject),
                              std::string(HostBridge::kRewardVideoWatched), "");
}

void DesktopHost::CloseRewardVideoEarly() {
    if (playback_ == Playback::Playing) Log::Write("Desktop host: reward video closed early");
    closeRewardVideo();
}

void DesktopHost::closeRewardVideo() {
    playback_ = Playback::None;
    playElapsed_ = earnedLeft_ = 0;
    refresh();
}

void DesktopHost::CloseInterstitial() {
    interstitialLeft_ = 0;
    refresh();
}

double DesktopHost::rewardVideoProgress() const {
    if (playback_ == Playback::Earned) return 1.0;
    if (playback_ != Playback::Playing) return 0.0;
    return std::min(1.0, playElapsed_ / kRewardVideoSeconds);
}

std::string DesktopHost::notice() const {
    return noticeLeft_ > 0 ? notice_ : std::string();
}

// ---------------------------------------------------------------- time

void DesktopHost::tick(double dt) {
    if (interstitialLeft_ > 0 && lapse(interstitialLeft_, dt))
        Log::Write("Desktop host: interstitial closed itself");
    if (supply_ == Supply::Loading && lapse(loadLeft_, dt)) {
        supply_ = Supply::Ready;
        HostChannel::PostCallback(std::string(HostBridge::kAdManagerObject),
                                  std::string(HostBridge::kRewardVideoAvailable), "");
    }
    if (playback_ == Playback::Playing) {
        playElapsed_ += dt;
        if (playElapsed_ >= kRewardVideoSeconds - kTimerSlack) finishRewardVideo();
    } else if (playback_ == Playback::Earned && lapse(earnedLeft_, dt)) {
        playback_ = Playback::None;
    }
    if (native_ == Supply::Loading && lapse(nativeLoadLeft_, dt)) deliverNativeAd();
    if (noticeLeft_ > 0) lapse(noticeLeft_, dt);
    refresh();
}

// ---------------------------------------------------------------- the overlay

void DesktopHost::refresh() {
    if (!root_) return;
    layout();
    banner_->SetActive(bannerShown_);
    interstitial_->SetActive(interstitialShown());
    interstitialCountdown_->SetText(secondsLeft("Closes in ", interstitialLeft_));
    bool playing = playback_ != Playback::None;
    video_->SetActive(playing);
    // A full-screen ad sends the game to the background, as on a phone: its clock stops
    // until the ad is gone, so what it schedules around the ad runs after it.
    if (Engine* e = root_->engine()) e->SetPaused(interstitialShown() || playing);
    videoFill_->fillAmount = static_cast<float>(rewardVideoProgress());
    if (playback_ == Playback::Earned) {
        videoStatus_->SetText("Reward earned");
        videoStatus_->color = palette::kAdAccent;
        videoStatus_->bold = true;
        videoHint_->SetText("The video closes in a moment");
    } else {
        videoStatus_->SetText(secondsLeft("Reward in ", kRewardVideoSeconds - playElapsed_));
        videoStatus_->color = palette::kWhite;
        videoStatus_->bold = false;
        videoHint_->SetText("Watch to the end to earn the reward");
    }
    noticeBox_->SetActive(noticeLeft_ > 0);
}

void DesktopHost::layout() {
    Vec2 screen = root_->engine() ? root_->engine()->screenSize() : Vec2{kDesignWidth, 1920};
    if (screen.x == laidOutWidth_ && screen.y == laidOutHeight_) return;
    laidOutWidth_ = screen.x;
    laidOutHeight_ = screen.y;
    float scale = screen.x / kDesignWidth;
    root_->SetSize(screen);
    root_->SetPosition({screen.x / 2, screen.y / 2, 0});
    // Parents are placed before their children, so each child reads its parent's size.
    for (const Placement& p : placements_) {
        Vec2 parent = p.object->parent()->size();
        if (p.fill) {
            p.object->SetSize(parent);
            p.object->SetLocalPosition({0, 0, 0});
        } else {
            p.object->SetSize(p.size * scale);
            p.object->SetLocalPosition({p.anchor.x * parent.x / 2 + p.offset.x * scale,
                                        p.anchor.y * parent.y / 2 + p.offset.y * scale, 0});
        }
        if (p.text)
            p.text->fontSize = std::max(8, static_cast<int>(std::lround(p.fontSize * scale)));
        if (p.image) p.image->cornerRadius = p.cornerRadius * scale;
    }
}

void DesktopHost::overlayGone() {
    root_ = nullptr;
    clock_ = nullptr;
    banner_ = interstitial_ = video_ = noticeBox_ = nullptr;
    interstitialKind_ = interstitialCountdown_ = videoStatus_ = videoHint_ = noticeText_ = nullptr;
    interstitialClose_ = videoClose_ = nullptr;
    videoFill_ = nullptr;
}

void DesktopHost::build(Engine& engine) {
    root_ = engine.CreateObject("DesktopHost", &engine.overlayRoot());
    root_->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    clock_ = root_->AddComponent<DesktopHostClock>();
    clock_->tick = [this](double dt) { tick(dt); };
    clock_->gone = [this] { overlayGone(); };
    clock_->counting = [this] {
        return interstitialLeft_ > 0 || supply_ == Supply::Loading || playback_ != Playback::None ||
               native_ == Supply::Loading || noticeLeft_ > 0;
    };

    auto place = [&](SceneObject* parent, const char* name, Vec2 anchor, Vec2 offset,
                     Vec2 size) -> SceneObject* {
        SceneObject* o = parent->AddChild(name);
        placements_.push_back({o, anchor, offset, size});
        return o;
    };
    auto fill = [&](SceneObject* parent, const char* name) -> SceneObject* {
        SceneObject* o = parent->AddChild(name);
        placements_.push_back({o, {}, {}, {}, true});
        return o;
    };
    auto panel = [&](SceneObject* o, Color color, float radius = 0) -> Image* {
        Image* img = ui::PanelOn(o, color);
        for (auto& p : placements_)
            if (p.object == o) {
                p.image = img;
                p.cornerRadius = radius;
            }
        return img;
    };
    auto label = [&](SceneObject* o, std::string text, int fontSize, Color color, bool bold,
                     TextAnchor alignment = TextAnchor::MiddleCenter) -> Text* {
        Text* t = ui::LabelOn(o, text, color, bold, alignment);
        for (auto& p : placements_)
            if (p.object == o) {
                p.text = t;
                p.fontSize = fontSize;
            }
        return t;
    };
    // A rounded control with a centred caption; the caption fills the control.
    auto control = [&](SceneObject* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                       Color color, std::string caption, int fontSize, Color captionColor,
                       float radius = -1) -> SceneObject* {
        SceneObject* o = place(parent, name, anchor, offset, size);
        panel(o, color, radius < 0 ? size.y * kPillRoundness : radius);
        label(fill(o, "Label"), std::move(caption), fontSize, captionColor, true);
        return o;
    };
    const Vec2 top{0, 1}, bottom{0, -1}, centre{0, 0};

    // Banner: a light strip across the bottom of the screen.
    banner_ = place(root_, "DesktopBanner", bottom, {0, 90}, {1080, 180});
    panel(banner_, palette::kAdBanner);
    panel(place(banner_, "Edge", top, {0, -1.5f}, {1080, 3}), palette::kAdEdge);
    control(banner_, "Badge", {-1, 0}, {75, 34}, {74, 44}, palette::kAdAccent, "Ad", 28,
            palette::kAdInk, 8);
    label(place(banner_, "Headline", {-1, 0}, {430, 34}, {600, 60}), "Banner advertisement", 40,
          palette::kAdInk, true, TextAnchor::MiddleLeft);
    label(place(banner_, "Body", {-1, 0}, {378, -34}, {680, 50}), "Test banner of the desktop host",
          30, palette::kAdBodyInk, false, TextAnchor::MiddleLeft);
    control(banner_, "Action", {1, 0}, {-160, 0}, {240, 96}, palette::kAdAction, "OPEN", 36,
            palette::kWhite);

    // Interstitial: a full-screen ad that closes itself or at its close control.
    interstitial_ = fill(root_, "DesktopInterstitial");
    panel(interstitial_, palette::kAdInterstitial);
    label(place(interstitial_, "Title", top, {0, -150}, {760, 90}), "Advertisement", 60,
          palette::kWhite, true);
    SceneObject* close = control(interstitial_, "Close", {1, 1}, {-100, -150}, {110, 110},
                                 palette::kAdClose, "X", 56, palette::kWhite);
    interstitialClose_ = close->AddComponent<Button>();
    interstitialClose_->AddListener([this] { CloseInterstitial(); });
    SceneObject* card = place(interstitial_, "Card", centre, {0, 20}, {900, 1040});
    panel(card, palette::kAdCardDark, 40);
    SceneObject* picture = place(card, "Picture", top, {0, -300}, {820, 520});
    panel(picture, palette::kAdPicture, 28);
    label(fill(picture, "Label"), "AD", 200, palette::kAdPictureInk, true);
    label(place(card, "Headline", centre, {0, -130}, {820, 90}), "Interstitial ad", 62,
          palette::kWhite, true);
    interstitialKind_ =
        label(place(card, "Kind", centre, {0, -220}, {820, 80}), "", 36, palette::kAdText, false);
    control(card, "Action", bottom, {0, 110}, {560, 110}, palette::kAdAccent, "LEARN MORE", 40,
            palette::kAdInk);
    interstitialCountdown_ = label(place(interstitial_, "Countdown", bottom, {0, 160}, {800, 60}),
                                   "", 36, palette::kAdMuted, false);

    // Reward video: a video frame with a progress bar, which the player watches to the
    // end or closes early.
    video_ = fill(root_, "DesktopRewardVideo");
    panel(video_, palette::kBlack);
    label(place(video_, "Title", top, {0, -150}, {760, 90}), "Reward video", 60, palette::kWhite,
          true);
    SceneObject* videoCloseObject = control(video_, "Close", {1, 1}, {-100, -150}, {110, 110},
                                            palette::kAdClose, "X", 56, palette::kWhite);
    videoClose_ = videoCloseObject->AddComponent<Button>();
    videoClose_->AddListener([this] { CloseRewardVideoEarly(); });
    SceneObject* frame = place(video_, "Frame", centre, {0, 140}, {1000, 562});
    panel(frame, palette::kAdVideoFrame, 24);
    label(fill(frame, "Play"), "\u25B6", 220, palette::kAdPlayInk, false);
    panel(place(video_, "ProgressBack", centre, {0, -220}, {1000, 28}), palette::kAdProgressBack,
          12);
    videoFill_ =
        panel(place(video_, "ProgressFill", centre, {0, -220}, {1000, 28}), palette::kAdAccent, 12);
    videoFill_->fillMethod = FillMethod::Horizontal;
    videoStatus_ = label(place(video_, "Status", centre, {0, -310}, {1000, 70}), "", 44,
                         palette::kWhite, false);
    videoHint_ = label(place(video_, "Hint", centre, {0, -390}, {1000, 60}), "", 32,
                       palette::kAdMuted, false);

    // Notice: a note at the top for requests without a picture of their own.
    noticeBox_ = place(root_, "DesktopNotice", top, {0, -110}, {900, 110});
    panel(noticeBox_, palette::kAdNotice, 55);
    noticeText_ = label(fill(noticeBox_, "Label"), "", 38, palette::kWhite, false);

    // Nothing shows until the game asks for it.
    for (SceneObject* o : {banner_, interstitial_, video_, noticeBox_}) o->SetActive(false);
    refresh();
}

}  // namespace sb
