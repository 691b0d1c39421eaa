/*
 * Keeps reset functions in a function-local static, so registrations made during static
 * initialisation find it built, and runs them in registration order.
 */
#include "platform/core/static_state.h"

#include <vector>

namespace sb {
namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

bool StaticState::Register(std::function<void()> reset) {
    resets().push_back(std::move(reset));
    return true;
}

void StaticState::ResetAll() {
    for (auto& r : resets()) r();
}

}  // namespace sb
