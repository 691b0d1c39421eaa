/*
 * Connects a component to the engine that runs it: delayed calls and routines are passed on with
 * this component as their owner, and the engine drops them when the component is destroyed. Named
 * operations stay in the component's own table, where registering a name again replaces its
 * handler.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace sb {

Component::~Component() {
    // Without this check, Current() would create a fallback engine just to forget this component.
    if (Engine::Exists()) Engine::Current().ForgetComponent(this);
}

Engine& Component::engine() const {
    // A component whose object has no engine yet falls back to the current one.
    if (object_ && object_->engine()) return *object_->engine();
    return Engine::Current();
}

void Component::Invoke(const std::string& name, double delaySeconds, std::function<void()> fn) {
    engine().ScheduleInvoke(this, name, delaySeconds, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { engine().CancelInvokes(this, &name); }

void Component::CancelInvoke() { engine().CancelInvokes(this, nullptr); }

bool Component::IsInvoking(const std::string& name) const {
    return engine().HasInvoke(this, name);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy() || object_->pendingDestroy()) {
        Log::Write("Routine not started: object '" + (object_ ? object_->name() : std::string()) +
                   "' is inactive");
        return 0;
    }
    return engine().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { engine().StopRoutine(this, id); }

void Component::StopAllRoutines() { engine().StopRoutinesOf(this); }

void Component::OnMessage(const std::string& operation,
                          std::function<void(const std::string&)> fn) {
    messages_[operation] = std::move(fn);
}

bool Component::ReceiveMessage(const std::string& operation, const std::string& argument) {
    auto it = messages_.find(operation);
    if (it == messages_.end()) return false;
    auto fn = it->second;  // the handler may replace itself
    // A handler that throws is logged, and the message still counts as received.
    Engine::Guard(operation.c_str(), [&] { fn(argument); });
    return true;
}

}  // namespace sb
