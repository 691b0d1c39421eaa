// Gems: the total and its counter, the shop with its reward-video offer, the story
// screen's video button, the social rewards and the debug gift.
#include <algorithm>

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/browser.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"

namespace sb {

using panels::Hide;
using panels::SetShown;
using panels::Show;
using panels::Shown;

namespace {

// Delays handed to Invoke, in seconds. Availability is read after this one, so the request made on
// opening has a moment to be answered.
constexpr double kShopVideoDelay = 0.45;
constexpr double kAwardDelay = 0.5;
// The gem animation starts this long after the reward is added, for videos and social rewards
// alike.
constexpr double kGemAfterVideoDelay = 0.75;
constexpr double kSocialRewardDelay = 0.5;
constexpr double kVideoButtonShown = 5.0;
constexpr double kVideoButtonRest = 5.0;

}  // namespace

// Shows the total held in memory, so callers change totalGems first.
void MainMenuScript::showGems() {
    if (gemDisplay) gemDisplay->SetText(std::to_string(totalGems));
}

// Deducts, stores, redraws and asks for a video, in that order. An amount of 0 deducts nothing and
// serves to save a total changed beforehand, as grantSocialGem does.
void MainMenuScript::RefreshGemDisplay(int amoutToDeduce) {
    // Widened before the sign is flipped: negating the smallest int would overflow, while in long
    // long -2147483648 becomes 2147483648. For a price of 5, AddGems receives -5.
    totalGems = Progress::AddGems(totalGems, -static_cast<long long>(amoutToDeduce));
    Progress::SetGems(totalGems);
    Progress::Flush();
    showGems();
    CheckForVideo();
}

void MainMenuScript::AddDebugGems() {
    // Changes the total in memory and the counter but writes nothing itself. The next
    // RefreshGemDisplay or paid video stores the sum along with its own change.
    totalGems = Progress::AddGems(totalGems, kDebugGems);
    showGems();
}

void MainMenuScript::AnimateGem() {
    Show(animatedGem);
}

void MainMenuScript::ShowShopPanel() {
    CheckForVideo();
    HostBridge::Ask("MainMenuScript.ShowShopPanel", &AdManager::HideBanner);
    // The button is left to a later call, so the panel appears at once without waiting for the
    // host's answer about a video.
    Invoke("ActivateShopVideoButton", kShopVideoDelay, [this] { ActivateShopVideoButton(); });
    Hide(flareEffect);
    Hide(mainMenuEffect);
    // Resets the text to the general one, since the previous opening may have been for a purchase
    // that fell short.
    if (shortOfGemsDisplay) Hide(shortOfGemsDisplay->gameObject());
    Show(shopTextDisplay);
    Show(shopPanel);
}

// Builds on the plain opening and then swaps the general text for the shortage line, so the order
// of the two matters.
void MainMenuScript::ShowShopPanelShortOf(int missingGems) {
    ShowShopPanel();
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

void MainMenuScript::ActivateShopVideoButton() {
    SetShown(watchVideoButtonShop, AdManager::isVideoAvailable);
    panels::Tell("NativeADControl", "ShowShopMenuNativeAD");
}

void MainMenuScript::CloseShopPanel() {
    // Effects and banner belong to the bare home screen, so they stay off while the story,
    // settings, chapter list or chapter-done panel is still showing beneath.
    if (!Shown(gameMenu) && !Shown(settingsMenu) && !Shown(chapterMenu) &&
        !Shown(chapterDoneMenu)) {
        Show(flareEffect);
        Show(mainMenuEffect);
        HostBridge::Ask("MainMenuScript.CloseShopPanel", &AdManager::ShowBanner);
        panels::Tell("NativeADControl", "ShowMainMenuNativeAD");
    }
    Hide(watchVideoButtonShop);
    Hide(shopPanel);
}

void MainMenuScript::CheckForVideo() {
    // Once a video is known to be available the host is not asked again.
    if (!AdManager::isVideoAvailable)
        HostBridge::Ask("MainMenuScript.CheckForVideo", &AdManager::CheckIfVideoAvailable);
}

void MainMenuScript::AskToWatchViedeo() {
    Show(askToWatchVideo);
}

void MainMenuScript::ShowVideo() {
    Hide(askToWatchVideo);
    HostBridge::Ask("MainMenuScript.ShowVideo", &AdManager::ShowRewardVideo);
    Hide(watchVideoButtonShop);
    // The fill loops watch this object, so hiding it also stops them.
    Hide(videoButtonGO);
    Invoke("AwardPlayerAfterVideo", kAwardDelay, [this] { AwardPlayerAfterVideo(); });
}

void MainMenuScript::AwardPlayerAfterVideo() {
    // The flag decides between reward and refusal when the delay ends. A second run finds it
    // cleared and shows the refusal panel instead of paying again.
    if (AdManager::didFinishWatchingVideo) {
        // The flag is cleared so one watched video pays one gem, however often this runs.
        AdManager::didFinishWatchingVideo = false;
        Show(videoFinished);
        Hide(videoNotFinished);
        totalGems = Progress::AddGems(totalGems, kRewardGems);
        Invoke("AnimateGem", kGemAfterVideoDelay, [this] { AnimateGem(); });
        Progress::SetGems(totalGems);
        // The reward is stored and flushed at once, not left for the next save.
        Progress::Flush();
        showGems();
    } else {
        Hide(videoFinished);
        Show(videoNotFinished);
    }
    // Runs after either outcome, so the story button also rests for five seconds after an
    // unfinished video.
    DeactivateWatchVideoButtonAndStopAnims();
    if (Shown(shopPanel)) ActivateShopVideoButton();
}

void MainMenuScript::CheckForVideoAndActivateButton() {
    if (!AdManager::isVideoAvailable) {
        HostBridge::Ask("MainMenuScript.CheckForVideoAndActivateButton", &AdManager::CheckIfVideoAvailable);
        return;
    }
    // Stops a second cycle while one is running or resting, and keeps the offer away while the
    // reward panel is up.
    if (wasButtonActive || Shown(videoFinished) || !videoButtonGO) return;
    wasButtonActive = true;
    Show(videoButtonGO);
    StartRoutine(ShowVideoButton());
}

// The fill grows by the frame time, so its speed does not depend on the frame rate. The hide timer
// starts only once the loop is over and the button is still shown.
Routine MainMenuScript::ShowVideoButton() {
    while (watchVideoButton && watchVideoButton->fillAmount < 1 && Shown(videoButtonGO)) {
        watchVideoButton->fillAmount =
            std::min(1.0f, watchVideoButton->fillAmount + engine().deltaTime());
        co_await WaitAwaiter(oneFrame);
    }
    if (Shown(videoButtonGO))
        Invoke("HideVideoButtonDelay", kVideoButtonShown, [this] { HideVideoButtonDelay(); });
}

void MainMenuScript::HideVideoButtonDelay() {
    if (Shown(videoButtonGO)) StartRoutine(HideVideoButton());
}

// The reverse of ShowVideoButton, clamped at 0. The object is hidden only after it has emptied,
// and wasButtonActive remains set until the rest is over.
Routine MainMenuScript::HideVideoButton() {
    while (watchVideoButton && watchVideoButton->fillAmount > 0 && Shown(videoButtonGO)) {
        watchVideoButton->fillAmount =
            std::max(0.0f, watchVideoButton->fillAmount - engine().deltaTime());
        co_await WaitAwaiter(oneFrame);
    }
    if (Shown(videoButtonGO)) {
        Invoke("EnableVideoButtonAgain", kVideoButtonRest, [this] { EnableVideoButtonAgain(); });
        Hide(videoButtonGO);
    }
}

void MainMenuScript::EnableVideoButtonAgain() {
    wasButtonActive = false;
}

void MainMenuScript::DeactivateWatchVideoButtonAndStopAnims() {
    Hide(videoButtonGO);
    if (watchVideoButton) watchVideoButton->fillAmount = 0;
    // Set even if no button was showing, so CheckForVideoAndActivateButton offers nothing until
    // EnableVideoButtonAgain runs.
    wasButtonActive = true;
    Invoke("EnableVideoButtonAgain", kVideoButtonRest, [this] { EnableVideoButtonAgain(); });
}

// The result tells the caller whether the page was opened, so a refused address earns no reward.
// The second argument only names the page in the log.
bool MainMenuScript::openPage(const std::string& url, const char* what) {
    if (!Browser::IsOpenable(url)) {
        Log::Write(std::string("The ") + what + " page address is not one a browser may open: \"" +
                   url + "\"");
        return false;
    }
    Browser::Current()->OpenURL(url);
    return true;
}

void MainMenuScript::grantSocialGem(SceneObject* indicator) {
    Hide(indicator);
    // The gem is added to the total first, because RefreshGemDisplay(0) then stores, flushes and
    // redraws whatever totalGems holds.
    totalGems = Progress::AddGems(totalGems, kRewardGems);
    Invoke("AnimateGem", kGemAfterVideoDelay, [this] { AnimateGem(); });
    RefreshGemDisplay(0);
    Show(afterRateOrLikeReward);
}

void MainMenuScript::OpenFacebook() {
    if (!openPage(facebookPageUrl, "first social")) return;
    // The flag is set at the click, before the delayed reward is paid, so a quick second click
    // opens the page again but schedules no second gem.
    if (Progress::ClickedFB() == 0) {
        Progress::SetClickedFB(1);
        Invoke("ShowAfterLikeOrRateReward", kSocialRewardDelay,
               [this] { ShowAfterLikeOrRateReward(); });
    }
}

void MainMenuScript::OpenInstagram() {
    if (!openPage(instagramPageUrl, "second social")) return;
    // This page has a flag of its own, so each of the two pages can pay once.
    if (Progress::ClickedInsta() == 0) {
        Progress::SetClickedInsta(1);
        Invoke("ShowAfterInstaReward", kSocialRewardDelay, [this] { ShowAfterInstaReward(); });
    }
}

void MainMenuScript::ShowAfterLikeOrRateReward() {
    grantSocialGem(facebookGemIndicator);
}

void MainMenuScript::ShowAfterInstaReward() {
    grantSocialGem(instaGemIndicator);
}

}  // namespace sb
