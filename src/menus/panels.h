// Small helpers the menus use on panels that the scene may leave unset: showing, hiding
// and testing a panel that is null is quietly nothing.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace sb::panels {

inline void Show(SceneObject* panel) {
    if (panel) panel->SetActive(true);
}
inline void Hide(SceneObject* panel) {
    if (panel) panel->SetActive(false);
}
inline void SetShown(SceneObject* panel, bool shown) {
    if (panel) panel->SetActive(shown);
}
inline bool Shown(const SceneObject* panel) {
    return panel && panel->activeSelf();
}

// Sends an operation by name to the object of that name, if the scene has one: parts that
// join the scene later (native ads, catalogues, the daily reward) are reached this way.
inline void Tell(const char* objectName, const char* operation) {
    if (!Engine::Exists()) return;
    if (SceneObject* o = Engine::Current().FindObjectIncludingInactive(objectName))
        o->SendMessage(operation);
}

}  // namespace sb::panels
