// The controller of the main scene's menus, reached through its Instance slot. So far it
// carries the splash: the full-screen logo animation that covers the stage while a
// location changes and the host may show an interstitial. The panels, the back key,
// going home and the opening sequence join this class.
#pragma once

#include <string>

#include "platform/component.h"

namespace sb {

class Animator;

class MainMenuScript : public Component {
  public:
    // The splash, scene data: an animated object with the states "LogoDemoStart" (it
    // covers the screen) and "LogoDemoEnd" (it uncovers it).
    Animator* splashAnimator = nullptr;

    // The one main-menu controller.
    static MainMenuScript* Instance;
    // True while the splash covers a location change and its interstitial, from
    // ShowSplashForAd until the DeactivateSplash 3 seconds later.
    static bool showingAd;

    MainMenuScript();
    ~MainMenuScript() override;

    void Awake() override;
    void OnDestroy() override;

    // Splash. Every delay counts from the call that schedules it.
    // Shows the splash playing its entry (fromStart) or its exit; hidden 1.5 s later.
    void ShowSplash(bool fromStart);
    // A location change: the current passage is hidden and the splash covers the stage;
    // the interstitial is asked for at 1.4 s and the change applied at 1.5 s.
    void ShowSplashForAd();
    void ShowAd();
    // Applies the stage's pending change under the splash and plays its exit; the story
    // goes on 1.5 s later.
    void HideSplashForAd();
    // Clears the ad mark, shows the current passage's first link target and hides the
    // splash. A passage or link that no longer exists is skipped.
    void DeactivateSplash();

  private:
    void playSplash(const std::string& state);
};

}  // namespace sb
