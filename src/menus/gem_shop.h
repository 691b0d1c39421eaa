// The gem shop and the reward videos: the counter that shows the wallet's balance, the shop
// panel (with how many gems a purchase lacks), the offer to watch a video for a gem, the
// story screen's video button, and the debug gift. A component of the home's scene object,
// beside MainMenuScript, so the scene's controls reach its operations by name.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sb {

class Image;
class MainMenuScript;
class Text;

class GemShop : public Component {
  public:
    // ---- Scene data.
    SceneObject* shopPanel = nullptr;
    // The shop's line that says how many gems a purchase lacks, and the general text it
    // stands in for while it shows. Either may be missing.
    Text* shortOfGemsDisplay = nullptr;
    SceneObject* shopTextDisplay = nullptr;
    // Its designed texts, for one gem and for "{0}" gems, shown until a catalogue is chosen;
    // the catalogue keys are "shortOfGem" and "shortOfGems".
    std::string shortOfGemText = "You need 1 more gem";
    std::string shortOfGemsText = "You need {0} more gems";
    SceneObject* watchVideoButtonShop = nullptr;
    SceneObject* askToWatchVideo = nullptr;
    SceneObject* videoFinished = nullptr;
    SceneObject* videoNotFinished = nullptr;
    Text* gemDisplay = nullptr;
    SceneObject* animatedGem = nullptr;  // carries MovingGemScript
    // The story screen's reward-video button; its fill amount animates it in and out.
    Image* watchVideoButton = nullptr;

    // ---- Own state.
    static GemShop* Instance;
    SceneObject* videoButtonGO = nullptr;
    bool wasButtonActive = false;
    WaitAwaiter oneFrame = EndOfFrame();

    GemShop();
    ~GemShop() override;
    void Awake() override;
    void OnDestroy() override;

    // The counter shows the wallet's balance.
    void ShowGems();
    void AnimateGem();
    void ShowShopPanel();
    // The shop opened by a purchase the player cannot afford: it says how many more gems
    // are needed.
    void ShowShopPanelShortOf(int missingGems);
    void CloseShopPanel();
    void ActivateShopVideoButton();
    void AskToWatchViedeo();
    void ShowVideo();
    void AwardPlayerAfterVideo();
    void CheckForVideo();
    void CheckForVideoAndActivateButton();
    Routine ShowVideoButton();
    Routine HideVideoButton();
    void HideVideoButtonDelay();
    void EnableVideoButtonAgain();
    void DeactivateWatchVideoButtonAndStopAnims();
    void AddDebugGems();

  private:
    MainMenuScript* home() const;
};

}  // namespace sb
