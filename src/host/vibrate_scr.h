// Lets an animation ask for a vibration: an animation event calls "Vibrate" on the
// animated object, and this component forwards it to the change-room controller, which
// fills `vibrator` while it lives (the host layer stands below the change room).
#pragma once

#include <functional>

#include "platform/core/component.h"

namespace sb {

class vibrateScr : public Component {
  public:
    vibrateScr();

    // Vibrates through GameControl, then writes its log line. When there is no
    // GameControl or the host rejects the request, it writes one line saying so instead
    // and skips the rest.
    void Vibrate();

    // The change-room controller's vibration; empty while there is none.
    static std::function<void()> vibrator;
};

}  // namespace sb
