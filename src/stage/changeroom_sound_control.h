// Lives on the change room's scene object: the change-room music plays while the room is
// shown, and the music from before comes back when it is hidden.
#pragma once

#include "platform/core/component.h"

namespace sb {

class ChangeroomSoundControl : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sb
