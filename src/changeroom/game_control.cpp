#include "changeroom/game_control.h"

#include "host/host_bridge.h"
#include "platform/static_state.h"

namespace sb {

GameControl* GameControl::Instance = nullptr;

namespace {
const bool registered = StaticState::Register([] { GameControl::Instance = nullptr; });
}  // namespace

GameControl::~GameControl() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) Instance = nullptr;
}

void GameControl::Awake() {
    (void)registered;
    Instance = this;
}

void GameControl::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameControl::Vibrate() {
    HostBridge::Vibrate();
}

}  // namespace sb
