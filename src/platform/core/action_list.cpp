/*
 * Runs configured actions in order: an empty target means the context object, any other is looked
 * up below it, and a failed action is logged without stopping the rest.
 */
#include "platform/core/action_list.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace sb {

void ActionList::Invoke(SceneObject* context) const {
    if (!context) return;
    for (const Action& a : actions) {
        SceneObject* target = a.target.empty() ? context : context->Find(a.target);
        if (!target) {
            Log::Write("Action " + a.operation + ": no object " + a.target + " under " +
                       context->name());
            continue;
        }
        if (!target->SendMessage(a.operation, a.argument))
            Log::Write("Action " + a.operation + " has no receiver on " + target->name());
    }
}

}  // namespace sb
