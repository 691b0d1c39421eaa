// An action list: calls configured on a scene object, each a public operation of some
// component with a fixed argument. Running it sends each operation, in order, to the
// target object (a path below the context object, or the context object itself).
#pragma once

#include <string>
#include <vector>

namespace sb {

class SceneObject;

struct Action {
    std::string target;     // path from the context object; empty for the object itself
    std::string operation;  // an operation registered with Component::OnMessage
    std::string argument;
    friend bool operator==(const Action&, const Action&) = default;
};

class ActionList {
public:
    std::vector<Action> actions;

    bool empty() const { return actions.empty(); }
    void Add(Action a) { actions.push_back(std::move(a)); }
    // Runs every action; an action whose target or operation is missing is logged.
    void Invoke(SceneObject* context) const;
};

}  // namespace sb
