/*
 * Owns the Instance slot, maps scene messages to the menu's methods by name, and drives the splash
 * that covers the screen. Awake claims the slot and installs the callback by which a location
 * change reaches ShowSplashForAd. From there the calls run on timers: ShowAd, then
 * HideSplashForAd, which applies the change, then DeactivateSplash, which ends the cover. The
 * static fields outlive a single menu, so a registered reset restores them, and teardown releases
 * the slot for its current owner alone.
 */
#include "menus/main_menu_script.h"

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/panels.h"
#include "menus/rating_prompt.h"
#include "menus/social_rewards.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/ui/animator.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {

MainMenuScript* MainMenuScript::Instance = nullptr;
bool MainMenuScript::isDebug = false;
bool MainMenuScript::firstEntry = true;
bool MainMenuScript::showingAd = false;

namespace {
// Repeats the initial values of the definitions above, so the two lists must change together.
const bool registered = StaticState::Register([] {
    MainMenuScript::Instance = nullptr;
    MainMenuScript::isDebug = false;
    MainMenuScript::firstEntry = true;
    MainMenuScript::showingAd = false;
});

constexpr double kAdDelay = 1.4;
// Must stay above kAdDelay: the interstitial is asked for 0.1 s before the change is applied.
constexpr double kChangeDelay = 1.5;
constexpr double kSplashLength = 1.5;
}  // namespace

MainMenuScript::MainMenuScript() {
    (void)registered;
    // Scene controls, animation events and delayed calls reach these by name.
    auto on = [this](const char* name, void (MainMenuScript::*op)()) {
        OnMessage(name, [this, op](const std::string&) { (this->*op)(); });
    };
    // The one message here whose argument counts: "true" or "1" plays the entry, and other text,
    // an empty one included, plays the exit.
    OnMessage("ShowSplash", [this](const std::string& s) { ShowSplash(s == "true" || s == "1"); });
    on("ShowSplashForAd", &MainMenuScript::ShowSplashForAd);
    on("ShowAd", &MainMenuScript::ShowAd);
    on("HideSplashForAd", &MainMenuScript::HideSplashForAd);
    on("DeactivateSplash", &MainMenuScript::DeactivateSplash);
    on("GoHome", &MainMenuScript::GoHome);
    on("ToggleDropdownMenu", &MainMenuScript::ToggleDropdownMenu);
    on("PlayClickAudio", &MainMenuScript::PlayClickAudio);
    on("ShowSettingsMenu", &MainMenuScript::ShowSettingsMenu);
    on("CloseSettingsMenu", &MainMenuScript::CloseSettingsMenu);
    on("checkMusic", &MainMenuScript::checkMusic);
    on("Quit", &MainMenuScript::Quit);
    on("StartStory", &MainMenuScript::StartStory);
}

MainMenuScript::~MainMenuScript() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) {
        Instance = nullptr;
        RefScript::coverLocationChange = nullptr;
    }
}

void MainMenuScript::Awake() {
    Instance = this;
    // The callback holds a bare this, which is why both OnDestroy and the destructor clear it.
    RefScript::coverLocationChange = [this] { ShowSplashForAd(); };
    // A reference the scene has already set is kept; the lookup fills empty ones.
    if (!shop) shop = gameObject()->GetComponent<GemShop>();
    if (!chapters) chapters = gameObject()->GetComponent<ChapterList>();
    if (!social) social = gameObject()->GetComponent<SocialRewards>();
    if (!rating) rating = gameObject()->GetComponent<RatingPrompt>();
    isDebug = _isDebug;
    panels::SetShown(debugMenu, isDebug);
}

void MainMenuScript::Start() {
    // A menu without a home screen is the stage scene's, which carries only the splash.
    if (mainMenu) OpeningSequence();
}

void MainMenuScript::Update() {
    if (engine().input().backPressedThisFrame()) HandleBackKey();
}

void MainMenuScript::OnDestroy() {
    // If another menu has woken since, the slot and the callback belong to it and must survive
    // this one's end.
    if (Instance == this) {
        Instance = nullptr;
        RefScript::coverLocationChange = nullptr;
    }
}

void MainMenuScript::playSplash(const std::string& state) {
    if (!splashAnimator) {
        Log::Write("MainMenuScript: no splash to play " + state);
        return;
    }
    // DeactivateSplash leaves the object inactive, so it is woken before the state is played.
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
    // Applied while the entry still covers the stage; after the exit starts, the player would see
    // the change happen.
    RefScript::DoChange();
    playSplash("LogoDemoEnd");
    Invoke("DeactivateSplash", kSplashLength, [this] { DeactivateSplash(); });
}

void MainMenuScript::DeactivateSplash() {
    showingAd = false;
    // Looked up again rather than remembered from ShowSplashForAd, since the change may have
    // altered the current passage.
    PassagScript* passage = ChapterScript::currentPassage;
    if (passage && !passage->linkRefs.empty() && passage->linkRefs[0])
        passage->linkRefs[0]->SetActive(true);
    if (splashAnimator) splashAnimator->gameObject()->SetActive(false);
}

}  // namespace sb
