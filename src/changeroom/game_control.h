// The change-room controller, reached by the rest of the game through its Instance slot.
// So far it carries only the vibration request; the change room itself (choices, preview,
// dressing the main character, opening and closing) joins this class.
#pragma once

#include "platform/component.h"

namespace sb {

class GameControl : public Component {
  public:
    ~GameControl() override;

    // The controller of the live main scene; null before its object first activates and
    // after it is removed.
    static GameControl* Instance;

    void Awake() override;
    void OnDestroy() override;

    // Asks the host for a short vibration; skipped without a host. A rejected request
    // throws HostError to the caller.
    void Vibrate();
};

}  // namespace sb
