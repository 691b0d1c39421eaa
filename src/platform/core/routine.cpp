#include "platform/core/routine.h"

#include "platform/core/engine.h"

namespace sb {

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    WaitSpec s = std::move(spec);
    if (Engine::Exists()) {
        Engine& e = Engine::Current();
        s.sinceFrame = e.frameCount();
        if (s.kind == WaitKind::Seconds) s.untilTime += e.time();
    }
    h.promise().wait = std::move(s);
}

WaitAwaiter EndOfFrame() { return {WaitSpec{WaitKind::EndOfFrame, 0, 0, {}}}; }
WaitAwaiter NextFrame() { return {WaitSpec{WaitKind::NextFrame, 0, 0, {}}}; }
WaitAwaiter Seconds(double seconds) { return {WaitSpec{WaitKind::Seconds, seconds, 0, {}}}; }
WaitAwaiter Until(std::function<bool()> predicate) {
    return {WaitSpec{WaitKind::Until, 0, 0, std::move(predicate)}};
}

}  // namespace sb
