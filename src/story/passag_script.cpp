/*
 * Holds the state that passage nodes share, with a hook that resets it, and runs a node's one-time
 * build when the node wakes.
 */
#include "story/passag_script.h"

#include "platform/core/static_state.h"

namespace sb {

PassagScript* PassagScript::Instance = nullptr;
float PassagScript::topLimit = 0;
bool PassagScript::isArabic = false;
SceneObject* PassagScript::shopPanel = nullptr;
SceneObject* PassagScript::videoFinished = nullptr;
SceneObject* PassagScript::videoNotFinished = nullptr;
SceneObject* PassagScript::askTowatchVideo = nullptr;
SceneObject* PassagScript::dropDownMenu = nullptr;
SceneObject* PassagScript::changeroom = nullptr;

namespace {
const bool kRegistered = StaticState::Register([] {
    PassagScript::Instance = nullptr;
    PassagScript::topLimit = 0;
    PassagScript::isArabic = false;
    PassagScript::shopPanel = PassagScript::videoFinished = PassagScript::videoNotFinished =
        nullptr;
    PassagScript::askTowatchVideo = PassagScript::dropDownMenu = PassagScript::changeroom =
        nullptr;
});
}  // namespace

PassagScript::PassagScript() = default;

void PassagScript::Awake() {
    Instance = this;
    if (prepare) {
        // Moved out and cleared before the call, so the build runs once even if Awake comes again,
        // and the running function is not destroyed if it assigns prepare.
        auto build = std::move(prepare);
        prepare = nullptr;
        build(*this);
    }
}

}  // namespace sb
