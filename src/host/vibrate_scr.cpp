/*
 * Turns a "Vibrate" message into one GameControl call, with a separate log entry for a missing
 * controller, a rejected request and a completed call.
 */
#include "host/vibrate_scr.h"

#include "changeroom/game_control.h"
#include "host/host_bridge.h"
#include "platform/core/log.h"

namespace sb {

vibrateScr::vibrateScr() {
    OnMessage("Vibrate", [this](const std::string&) { Vibrate(); });
}

void vibrateScr::Vibrate() {
    if (!GameControl::Instance) {
        Log::Write("vibrateScr.Vibrate: no GameControl to vibrate");
        return;
    }
    try {
        GameControl::Instance->Vibrate();
    } catch (const HostError& e) {
        HostBridge::LogFailure("vibrateScr.Vibrate", e);
        // Without this return, a rejected request would also log the success line.
        return;
    }
    Log::Write("Vibrate kroz anim  ispod");
}

}  // namespace sb
