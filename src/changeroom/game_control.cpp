/*
 * Makes the change-room controller reachable through one static slot, which Awake fills together
 * with the vibration callback and which removal or destruction empties. Awake also ties four named
 * messages to the controller's operations.
 */
#include "changeroom/game_control.h"

#include "host/host_bridge.h"
#include "host/vibrate_scr.h"
#include "platform/core/static_state.h"

namespace sb {

GameControl* GameControl::Instance = nullptr;
bool GameControl::isEmmaActive = false;

namespace {
const bool registered = StaticState::Register([] {
    GameControl::Instance = nullptr;
    GameControl::isEmmaActive = false;
});
}  // namespace

GameControl::~GameControl() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) {
        Instance = nullptr;
        vibrateScr::vibrator = nullptr;
    }
}

void GameControl::Awake() {
    (void)registered;
    Instance = this;
    // The callback captures this, so it must be cleared before the object dies.
    vibrateScr::vibrator = [this] { Vibrate(); };
    OnMessage("ShowChangeRoom", [this](const std::string&) { ShowChangeRoom(); });
    OnMessage("HideChangeRoom", [this](const std::string&) { HideChangeRoom(); });
    OnMessage("ContinueStory", [this](const std::string&) { ContinueStory(); });
    OnMessage("SwapItemTabs", [this](const std::string& a) { SwapItemTabs(std::atoi(a.c_str())); });
}

void GameControl::OnDestroy() {
    // Another controller may have taken the slot since, so just its holder clears it.
    if (Instance == this) {
        Instance = nullptr;
        vibrateScr::vibrator = nullptr;
    }
}

void GameControl::Vibrate() {
    HostBridge::Vibrate();
}

}  // namespace sb
