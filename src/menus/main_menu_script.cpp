#include "menus/main_menu_script.h"

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/static_state.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {

MainMenuScript* MainMenuScript::Instance = nullptr;
bool MainMenuScript::showingAd = false;

namespace {
const bool registered = StaticState::Register([] {
    MainMenuScript::Instance = nullptr;
    MainMenuScript::showingAd = false;
});

constexpr double kAdDelay = 1.4;
constexpr double kChangeDelay = 1.5;
constexpr double kSplashLength = 1.5;
}  // namespace

MainMenuScript::MainMenuScript() {
    (void)registered;
    // Delayed calls and animation events reach these by name.
    OnMessage("ShowSplash", [this](const std::string& s) { ShowSplash(s == "true" || s == "1"); });
    OnMessage("ShowSplashForAd", [this](const std::string&) { ShowSplashForAd(); });
    OnMessage("ShowAd", [this](const std::string&) { ShowAd(); });
    OnMessage("HideSplashForAd", [this](const std::string&) { HideSplashForAd(); });
    OnMessage("DeactivateSplash", [this](const std::string&) { DeactivateSplash(); });
}

MainMenuScript::~MainMenuScript() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) Instance = nullptr;
}

void MainMenuScript::Awake() {
    Instance = this;
}

void MainMenuScript::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MainMenuScript::playSplash(const std::string& state) {
    if (!splashAnimator) {
        Log::Write("MainMenuScript: no splash to play " + state);
        return;
    }
    splashAnimator->gameObject()->SetActive(true);
    splashAnimator->Play(state, 0, 0.0f);
}

void MainMenuScript::ShowSplash(bool fromStart) {
    playSplash(fromStart ? "LogoDemoStart" : "LogoDemoEnd");
    Invoke("DeactivateSplash", kSplashLength, [this] { DeactivateSplash(); });
}

void MainMenuScript::ShowSplashForAd() {
    showingAd = true;
    if (PassagScript* passage = ChapterScript::currentPassage; passage && passage->gameObject())
        passage->gameObject()->SetActive(false);
    playSplash("LogoDemoStart");
    Invoke("ShowAd", kAdDelay, [this] { ShowAd(); });
    Invoke("HideSplashForAd", kChangeDelay, [this] { HideSplashForAd(); });
}

void MainMenuScript::ShowAd() {
    try {
        AdManager::ShowInterstitial();
    } catch (const HostError& e) {
        HostBridge::LogFailure("MainMenuScript.ShowAd", e);
    }
}

void MainMenuScript::HideSplashForAd() {
    RefScript::DoChange();
    playSplash("LogoDemoEnd");
    Invoke("DeactivateSplash", kSplashLength, [this] { DeactivateSplash(); });
}

void MainMenuScript::DeactivateSplash() {
    showingAd = false;
    PassagScript* passage = ChapterScript::currentPassage;
    if (passage && !passage->linkRefs.empty() && passage->linkRefs[0])
        passage->linkRefs[0]->SetActive(true);
    if (splashAnimator) splashAnimator->gameObject()->SetActive(false);
}

}  // namespace sb
