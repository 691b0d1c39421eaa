// The base of every behaviour on a scene object.
//
// Lifecycle, in this order for each component:
//   Awake      once, when its object is first active in the hierarchy (or at once when the
//              component is added to an object that already is);
//   OnEnable   every time its object becomes active in the hierarchy (right after Awake the
//              first time);
//   Start      once, in the start phase of the first frame in which the object is active,
//              before the component's first Update;
//   Update     every frame while the object is active in the hierarchy;
//   OnDisable  every time the object stops being active in the hierarchy, and before
//              removal;
//   OnDestroy  once, when the object is removed at the end of the frame (only for
//              components that were awoken).
// And, apart from the lifecycle, OnScreenResized after the scene is laid out again.
// When a subtree becomes active, objects are notified parent first, then children in
// order; on each object, components in the order they were added.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/vec.h"

namespace sb {

class SceneObject;
class Engine;

// A pointer event in screen pixels, counted from the bottom left.
struct PointerEvent {
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where it went down
    Vec2 delta;          // movement since the previous event of this drag
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject* gameObject() const { return object_; }
    bool isAwake() const { return awoken_; }

    // Lifecycle hooks; the defaults do nothing.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The screen changed size and the scene was laid out again for it (RelayoutScene): what
    // a component lays out itself as the game runs, it lays out again here. Every awoken
    // component hears it, active or not.
    virtual void OnScreenResized() {}
    // While its object is active: how long, in game seconds, until this component changes
    // something by itself in Update (an animation's next frame, a countdown's next second);
    // 0 for every frame. A component whose Update only answers input or other changes
    // keeps the default, never.
    virtual double SecondsUntilChange() const { return 1e30; }

    // Pointer hooks. A component that wants them returns true from the matching query;
    // events go to the first such component on the object under the pointer or its
    // ancestors.
    virtual bool HandlesClick() const { return false; }
    virtual bool HandlesPress() const { return false; }
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    // True when the component makes its object's rectangle catch the pointer.
    virtual bool IsRaycastTarget() const { return false; }

    // Delayed calls by operation name. They keep their schedule while the object is
    // inactive, and are dropped when it is removed.
    void Invoke(const std::string& name, double delaySeconds, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();  // every delayed call of this component
    bool IsInvoking(const std::string& name) const;

    // Routines. Starting one on an inactive object is refused with a log line.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Operations that controls, animation events or the host call by name.
    void OnMessage(const std::string& operation, std::function<void(const std::string&)> fn);
    // Components with many fixed operations may answer from a table of their own instead
    // of registering each one; unknown operations should go on to this one.
    virtual bool ReceiveMessage(const std::string& operation, const std::string& argument);

    Engine& engine() const;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    std::unordered_map<std::string, std::function<void(const std::string&)>> messages_;
};

}  // namespace sb
