/*
 * Passes an animation's "Vibrate" message on to the function held in the class-level `vibrator`,
 * which the StaticState reset empties again.
 */
#include "host/vibrate_scr.h"

#include "host/host_bridge.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"

namespace sb {

std::function<void()> vibrateScr::vibrator;

namespace {
[[maybe_unused]] const bool registered =
    StaticState::Register([] { vibrateScr::vibrator = nullptr; });
}  // namespace

vibrateScr::vibrateScr() {
    OnMessage("Vibrate", [this](const std::string&) { Vibrate(); });
}

void vibrateScr::Vibrate() {
    if (!vibrator) {
        Log::Write("vibrateScr.Vibrate: no GameControl to vibrate");
        return;
    }
    try {
        vibrator();
    } catch (const HostError& e) {
        // The HostError stops here, so it does not travel back into the code that delivered the
        // message.
        HostBridge::LogFailure("vibrateScr.Vibrate", e);
        return;
    }
    Log::Write("Vibrate kroz anim  ispod");
}

}  // namespace sb
