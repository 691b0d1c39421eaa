// The rating prompt: every third start of the home screen, until the player rates the game
// or declines for good, it asks for a rating. A component of the home's scene object,
// beside MainMenuScript.
#pragma once

#include "platform/core/component.h"

namespace sb {

class RatingPrompt : public Component {
  public:
    SceneObject* rateMenu = nullptr;

    static RatingPrompt* Instance;

    RatingPrompt();
    ~RatingPrompt() override;
    void Awake() override;
    void OnDestroy() override;

    // Counts a start of the home screen and shows the prompt on every third.
    void CountStart();
    void DontRateEverEverEverAgain();
    // Closes the prompt onto the home screen (Not now, the back key).
    void Close();
};

}  // namespace sb
