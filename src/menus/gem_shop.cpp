// The gem shop: the counter, the shop with its reward-video offer, the story screen's video
// button and the debug gift.
#include <algorithm>

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "progress/wallet.h"

namespace sb {

using panels::Hide;
using panels::SetShown;
using panels::Show;
using panels::Shown;

namespace {

// Invoke delays are in seconds. This one also gives an answer to the availability check, made as
// the shop opens, time to arrive before the video button is decided.
constexpr double kShopVideoDelay = 0.45;
constexpr double kAwardDelay = 0.5;
constexpr double kGemAfterVideoDelay = 0.75;
// Counted from the moment the button is completely filled. With about a second to fill and a
// second to empty, one full cycle takes roughly 1 + 5 + 1 + 5 = 12 seconds.
constexpr double kVideoButtonShown = 5.0;
constexpr double kVideoButtonRest = 5.0;

// The variable exists only so that the registration runs during static initialisation. The
// registered reset clears the pointer without touching the object behind it.
[[maybe_unused]] const bool registered = StaticState::Register([] { GemShop::Instance = nullptr; });

}  // namespace

GemShop* GemShop::Instance = nullptr;

GemShop::GemShop() {
    // Scene controls, animation events and delayed calls reach these by name.
    auto on = [this](const char* name, void (GemShop::*op)()) {
        // The text sent with a message is ignored, so only operations without arguments can be
        // registered this way. ShowShopPanelShortOf needs a number and is called directly.
        OnMessage(name, [this, op](const std::string&) { (this->*op)(); });
    };
    on("AnimateGem", &GemShop::AnimateGem);
    on("ShowShopPanel", &GemShop::ShowShopPanel);
    on("CloseShopPanel", &GemShop::CloseShopPanel);
    on("ActivateShopVideoButton", &GemShop::ActivateShopVideoButton);
    // The string is the lookup key, so its spelling must stay the same as the one senders use.
    on("AskToWatchViedeo", &GemShop::AskToWatchViedeo);
    on("ShowVideo", &GemShop::ShowVideo);
    on("AwardPlayerAfterVideo", &GemShop::AwardPlayerAfterVideo);
    on("CheckForVideo", &GemShop::CheckForVideo);
    on("CheckForVideoAndActivateButton", &GemShop::CheckForVideoAndActivateButton);
    on("HideVideoButtonDelay", &GemShop::HideVideoButtonDelay);
    on("EnableVideoButtonAgain", &GemShop::EnableVideoButtonAgain);
    on("DeactivateWatchVideoButtonAndStopAnims", &GemShop::DeactivateWatchVideoButtonAndStopAnims);
    on("AddDebugGems", &GemShop::AddDebugGems);
}

// After a normal OnDestroy the pointer is already null and nothing happens here. The comparison
// also protects a newer GemShop that has taken over the slot and the wallet's callback.
GemShop::~GemShop() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) {
        Instance = nullptr;
        // The callback holds a raw pointer to this object, so it has to go before the object does.
        Wallet::Current().changed = nullptr;
    }
}

void GemShop::Awake() {
    Instance = this;
    // The value handed to the callback is ignored, because ShowGems reads the balance again.
    // Assigning replaces the previous listener, so the last shop to awake gets the notifications.
    Wallet::Current().changed = [this](int) { ShowGems(); };
}

void GemShop::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
        Wallet::Current().changed = nullptr;
    }
}

// May be null, so callers test the result before touching the home's effects and menus.
MainMenuScript* GemShop::home() const {
    return MainMenuScript::Instance;
}

void GemShop::ShowGems() {
    if (gemDisplay) gemDisplay->SetText(std::to_string(Wallet::Current().Balance()));
}

void GemShop::AddDebugGems() {
    Wallet& wallet = Wallet::Current();
    // The explicit ShowGems that follows keeps the counter right without relying on SetBalance to
    // notify.
    wallet.SetBalance(Progress::AddGems(wallet.Balance(), MainMenuScript::kDebugGems));
    ShowGems();
}

void GemShop::AnimateGem() {
    Show(animatedGem);
}

void GemShop::ShowShopPanel() {
    CheckForVideo();
    HostBridge::Ask("MainMenuScript.ShowShopPanel", &AdManager::HideBanner);
    // Availability is read when the delay ends, not now, so a video reported in the meantime still
    // gets its button.
    Invoke("ActivateShopVideoButton", kShopVideoDelay, [this] { ActivateShopVideoButton(); });
    if (MainMenuScript* m = home()) {
        Hide(m->flareEffect);
        Hide(m->mainMenuEffect);
    }
    // An earlier shortage may have left its line showing. A plain opening returns to the general
    // text, and ShowShopPanelShortOf swaps the two again afterwards.
    if (shortOfGemsDisplay) Hide(shortOfGemsDisplay->gameObject());
    Show(shopTextDisplay);
    Show(shopPanel);
}

void GemShop::ShowShopPanelShortOf(int missingGems) {
    ShowShopPanel();
    // Without the line the shop stays open with its general text, which is why the panel is opened
    // before this test.
    if (!shortOfGemsDisplay) return;
    // The catalogue says the number in the form its language gives it; the designed texts
    // are English.
    std::string line = TextManager::setLng
                           ? TextManager::GetText("shortOfGems", missingGems)
                           : TextManager::FillNumber(
                                 missingGems == 1 ? shortOfGemText : shortOfGemsText, missingGems);
    tx_LOC::ShowTranslated(*shortOfGemsDisplay, std::move(line));
    Show(shortOfGemsDisplay->gameObject());
    Hide(shopTextDisplay);
}

// Runs after the opening delay, and again straight after a video if the shop is still open. It can
// hide the button as well as show it.
void GemShop::ActivateShopVideoButton() {
    SetShown(watchVideoButtonShop, AdManager::isVideoAvailable);
    panels::Tell("NativeADControl", "ShowShopMenuNativeAD");
}

void GemShop::CloseShopPanel() {
    MainMenuScript* m = home();
    SceneObject* chapterDone =
        ChapterList::Instance ? ChapterList::Instance->chapterDoneMenu : nullptr;
    // The shop can be opened over other menus. The effects, banner and main menu ad return only
    // when none of these four is showing, since otherwise the player goes back to that menu and
    // not to the home screen.
    if (m && !Shown(m->gameMenu) && !Shown(m->settingsMenu) && !Shown(m->chapterMenu) &&
        !Shown(chapterDone)) {
        Show(m->flareEffect);
        Show(m->mainMenuEffect);
        HostBridge::Ask("MainMenuScript.CloseShopPanel", &AdManager::ShowBanner);
        panels::Tell("NativeADControl", "ShowMainMenuNativeAD");
    }
    Hide(watchVideoButtonShop);
    Hide(shopPanel);
}

void GemShop::CheckForVideo() {
    if (!AdManager::isVideoAvailable)
        HostBridge::Ask("MainMenuScript.CheckForVideo", &AdManager::CheckIfVideoAvailable);
}

void GemShop::AskToWatchViedeo() {
    Show(askToWatchVideo);
}

void GemShop::ShowVideo() {
    Hide(askToWatchVideo);
    HostBridge::Ask("MainMenuScript.ShowVideo", &AdManager::ShowRewardVideo);
    Hide(watchVideoButtonShop);
    // Hiding the story button also ends a running fill or empty routine, since both loops test
    // that it is shown.
    Hide(videoButtonGO);
    Invoke("AwardPlayerAfterVideo", kAwardDelay, [this] { AwardPlayerAfterVideo(); });
}

// The outcome is read from a flag, not passed in. Whichever result panel is shown, the other is
// hidden, so a result left from an earlier video cannot stay beside it.
void GemShop::AwardPlayerAfterVideo() {
    if (AdManager::didFinishWatchingVideo) {
        // The flag is cleared so one watched video pays one gem, however often this runs.
        AdManager::didFinishWatchingVideo = false;
        Show(videoFinished);
        Hide(videoNotFinished);
        Wallet::Current().Earn(MainMenuScript::kRewardGems);
        Invoke("AnimateGem", kGemAfterVideoDelay, [this] { AnimateGem(); });
    } else {
        Hide(videoFinished);
        Show(videoNotFinished);
    }
    DeactivateWatchVideoButtonAndStopAnims();
    // ShowVideo hid the shop's button, so an open shop has to decide afresh whether another video
    // can be offered.
    if (Shown(shopPanel)) ActivateShopVideoButton();
}

// Needs more than one call when no video is ready: the first only asks the host, and a later one
// shows the button once the flag is set.
void GemShop::CheckForVideoAndActivateButton() {
    if (!AdManager::isVideoAvailable) {
        HostBridge::Ask("MainMenuScript.CheckForVideoAndActivateButton",
                        &AdManager::CheckIfVideoAvailable);
        return;
    }
    if (wasButtonActive || Shown(videoFinished) || !videoButtonGO) return;
    // Set before the routine starts, so a repeated call cannot start a second fill. It stays set
    // through the rest period.
    wasButtonActive = true;
    Show(videoButtonGO);
    StartRoutine(ShowVideoButton());
}

Routine GemShop::ShowVideoButton() {
    while (watchVideoButton && watchVideoButton->fillAmount < 1 && Shown(videoButtonGO)) {
        // Adds elapsed time and stops at exactly 1. With frames of 0.016 the 62nd gives 0.992, and
        // the 63rd would give 1.008 but is cut to 1.
        watchVideoButton->fillAmount =
            std::min(1.0f, watchVideoButton->fillAmount + engine().deltaTime());
        co_await WaitAwaiter(oneFrame);
    }
    if (Shown(videoButtonGO))
        Invoke("HideVideoButtonDelay", kVideoButtonShown, [this] { HideVideoButtonDelay(); });
}

void GemShop::HideVideoButtonDelay() {
    // The button may have been hidden during the five seconds, and then there is nothing to empty.
    if (Shown(videoButtonGO)) StartRoutine(HideVideoButton());
}

Routine GemShop::HideVideoButton() {
    while (watchVideoButton && watchVideoButton->fillAmount > 0 && Shown(videoButtonGO)) {
        watchVideoButton->fillAmount =
            std::max(0.0f, watchVideoButton->fillAmount - engine().deltaTime());
        co_await WaitAwaiter(oneFrame);
    }
    // If something else hid the button midway, no rest is scheduled here.
    // DeactivateWatchVideoButtonAndStopAnims schedules its own.
    if (Shown(videoButtonGO)) {
        Invoke("EnableVideoButtonAgain", kVideoButtonRest, [this] { EnableVideoButtonAgain(); });
        Hide(videoButtonGO);
    }
}

void GemShop::EnableVideoButtonAgain() {
    wasButtonActive = false;
}

// Marks the button as active although it is hidden, which blocks a new offer until the rest period
// ends. The fill is zeroed so that the next showing grows from empty.
void GemShop::DeactivateWatchVideoButtonAndStopAnims() {
    Hide(videoButtonGO);
    if (watchVideoButton) watchVideoButton->fillAmount = 0;
    wasButtonActive = true;
    Invoke("EnableVideoButtonAgain", kVideoButtonRest, [this] { EnableVideoButtonAgain(); });
}

}  // namespace sb
