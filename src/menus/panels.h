// Small helpers the menus use on panels that the scene may leave unset: showing, hiding
// and testing a panel that is null is quietly nothing.
#pragma once

#include "platform/scene_object.h"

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

}  // namespace sb::panels
