// The loading screen the game opens on: it loads the main scene in the background with
// its activation held back, counts a percentage up frame by frame, and when the count is
// full shows a continue button. Continue asks the host for the start-up interstitial,
// covers the screen in black and lets the main scene in 0.6 seconds later.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"

namespace sb {

class Image;
class SceneLoad;
class SceneObject;
class Text;

class LoadScene : public Component {
  public:
    LoadScene();

    // Scene-set.
    SceneObject* ContinueBtn = nullptr;
    Image* loadingBar = nullptr;
    SceneObject* BlackScreen = nullptr;
    Text* text = nullptr;

    std::shared_ptr<SceneLoad> asyncLoad;
    float counter = 1;
    bool AdOk = false;

    static constexpr const char* kSceneToLoad = "mainScene";
    static constexpr double kActivationDelay = 0.6;

    // The percentage label for a counter value: rounded to a whole number, halves to the
    // even neighbour, followed by "%".
    static std::string PercentLabel(float counter);

    void showAd();
    void sceneL();
    Routine Check();
    static void HideBanner();
    static void ShowInterstitialOnStart();

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    // Continue came before the load was started; sceneL lets it in once it is.
    bool activationAllowed_ = false;
};

}  // namespace sb
