// The social rewards: each social page pays one gem on its first visit.
#include "menus/social_rewards.h"

#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/services/browser.h"
#include "progress/progress.h"
#include "progress/wallet.h"

namespace sb {

using panels::Hide;
using panels::SetShown;
using panels::Show;

namespace {

// Counted from the grant, which itself comes 0.5 s after the page opens, so the gem flies at about
// 1.25 s.
constexpr double kGemAfterVideoDelay = 0.75;
constexpr double kSocialRewardDelay = 0.5;

[[maybe_unused]] const bool registered =
    StaticState::Register([] { SocialRewards::Instance = nullptr; });

}  // namespace

SocialRewards* SocialRewards::Instance = nullptr;

SocialRewards::SocialRewards() {
    // Adapts a method without parameters to the message table; the message's text is dropped.
    auto on = [this](const char* name, void (SocialRewards::*op)()) {
        OnMessage(name, [this, op](const std::string&) { (this->*op)(); });
    };
    on("OpenFacebook", &SocialRewards::OpenFacebook);
    on("OpenInstagram", &SocialRewards::OpenInstagram);
    on("ShowAfterLikeOrRateReward", &SocialRewards::ShowAfterLikeOrRateReward);
    on("ShowAfterInstaReward", &SocialRewards::ShowAfterInstaReward);
}

SocialRewards::~SocialRewards() {
    // Clears the slot only while it still points here, so a later instance is not unhooked.
    if (Instance == this) Instance = nullptr;
}

void SocialRewards::Awake() {
    Instance = this;
}

void SocialRewards::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SocialRewards::ShowBadges() {
    SetShown(facebookGemIndicator, Progress::ClickedFB() == 0);
    SetShown(instaGemIndicator, Progress::ClickedInsta() == 0);
}

bool SocialRewards::openPage(const std::string& url, const char* what) {
    // The address is scene data and may be empty or malformed; returning false makes the callers
    // leave before they mark a visit.
    if (!Browser::IsOpenable(url)) {
        Log::Write(std::string("The ") + what + " page address is not one a browser may open: \"" +
                   url + "\"");
        return false;
    }
    Browser::Current()->OpenURL(url);
    return true;
}

// The gem is in the wallet at once, and only its animation waits. The delayed call captures
// nothing and looks the shop up when it fires, because the shop may be gone by then.
void SocialRewards::grantSocialGem(SceneObject* indicator) {
    Hide(indicator);
    Wallet::Current().Earn(MainMenuScript::kRewardGems);
    Invoke("AnimateGem", kGemAfterVideoDelay, [] {
        if (GemShop::Instance) GemShop::Instance->AnimateGem();
    });
    if (GemShop::Instance) GemShop::Instance->CheckForVideo();
    Show(afterRateOrLikeReward);
}

void SocialRewards::OpenFacebook() {
    if (!openPage(facebookPageUrl, "first social")) return;
    if (Progress::ClickedFB() == 0) {
        // Marked before the delay starts, so opening the page again within that half second
        // schedules no second gem.
        Progress::SetClickedFB(1);
        Invoke("ShowAfterLikeOrRateReward", kSocialRewardDelay,
               [this] { ShowAfterLikeOrRateReward(); });
    }
}

void SocialRewards::OpenInstagram() {
    if (!openPage(instagramPageUrl, "second social")) return;
    if (Progress::ClickedInsta() == 0) {
        // The same order as in OpenFacebook, with a separate mark: each page pays on its own, two
        // gems in all.
        Progress::SetClickedInsta(1);
        Invoke("ShowAfterInstaReward", kSocialRewardDelay, [this] { ShowAfterInstaReward(); });
    }
}

// Runs from the timer in OpenFacebook or from a message of the same name; the indicator passed on
// is the badge to hide.
void SocialRewards::ShowAfterLikeOrRateReward() {
    grantSocialGem(facebookGemIndicator);
}

void SocialRewards::ShowAfterInstaReward() {
    grantSocialGem(instaGemIndicator);
}

}  // namespace sb
