// Lets an animation ask for a vibration: an animation event calls "Vibrate" on the
// animated object, and this component forwards it to the change-room controller.
#pragma once

#include "platform/core/component.h"

namespace sb {

class vibrateScr : public Component {
  public:
    vibrateScr();

    // Vibrates through GameControl, then writes its log line. When there is no
    // GameControl or the host rejects the request, it writes one line saying so instead
    // and skips the rest.
    void Vibrate();
};

}  // namespace sb
