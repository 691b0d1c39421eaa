/*
 * Runs two separate tracks from Start on. Check starts the background load and watches it, while
 * Update counts frames for the label, whatever the load's real progress. Continue leads through
 * showAd and a delayed sceneL to the permission to activate, which is kept in the component and on
 * the load, so either may come first.
 */
#include "menus/load_scene.h"

#include <cmath>

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace sb {

namespace {

constexpr float kCountStep = 0.5f;
constexpr float kCountEnd = 99.5f;
constexpr float kLoadReady = 0.9f;

void setShown(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

LoadScene::LoadScene() {
    OnMessage("showAd", [this](const std::string&) { showAd(); });
    OnMessage("sceneL", [this](const std::string&) { sceneL(); });
}

std::string LoadScene::PercentLabel(float value) {
    // Counter values are exact halves, so the tie test is exact.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double whole = lower;
    // 1.5 lies above the odd 1 and gives "2%", while 2.5 lies above the even 2 and also gives
    // "2%".
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) whole = lower + 1;
    return std::to_string(static_cast<long long>(whole)) + "%";
}

void LoadScene::HideBanner() {
    HostBridge::HideBanner();
}

void LoadScene::ShowInterstitialOnStart() {
    AdManager::ShowInterstitialOnStart();
}

void LoadScene::Awake() {
    HostBridge::Ask("LoadScene.Awake", &LoadScene::HideBanner);
    setShown(ContinueBtn, false);
}

void LoadScene::Start() {
    counter = 1;
    StartRoutine(Check());
    AdOk = false;
    setShown(BlackScreen, false);
    setShown(ContinueBtn, false);
}

Routine LoadScene::Check() {
    Log::Write("Ienumerator");
    co_await EndOfFrame();
    asyncLoad = engine().LoadSceneAsync(kSceneToLoad);
    asyncLoad->allowSceneActivation = activationAllowed_;
    while (asyncLoad->progress() < kLoadReady) {
        // A load that ends below the ready mark is treated as failed.
        if (asyncLoad->isDone()) {
            Log::Write(std::string("LoadScene: the scene ") + kSceneToLoad + " did not load");
            co_return;
        }
        co_await NextFrame();
    }
    Log::Write("Ucitana scena");
}

void LoadScene::Update() {
    // From 1, 197 steps reach 99.5, whose label is "100%". The next Update shows the button.
    if (counter < kCountEnd) {
        counter += kCountStep;
        if (text) text->SetText(PercentLabel(counter));
        return;
    }
    if (!AdOk) {
        AdOk = true;
        if (loadingBar) loadingBar->gameObject()->SetActive(false);
        if (text) text->gameObject()->SetActive(false);
        setShown(ContinueBtn, true);
    }
}

void LoadScene::showAd() {
    MainMenuScript::firstEntry = true;
    setShown(ContinueBtn, false);
    // Keeps Update from bringing the button back.
    AdOk = true;
    HostBridge::Ask("LoadScene.showAd", &LoadScene::ShowInterstitialOnStart);
    Log::Write("How many times");
    setShown(BlackScreen, true);
    Invoke("sceneL", kActivationDelay, [this] { sceneL(); });
}

void LoadScene::sceneL() {
    activationAllowed_ = true;
    // Null until Check has started the load, which then picks up the stored permission.
    if (asyncLoad) asyncLoad->allowSceneActivation = true;
    Log::Write("Scene loaded");
}

}  // namespace sb
