#include "platform/ui/camera.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace sb {

float Camera::aspect() const {
    Vec2 s = engine().screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Camera* Camera::main() {
    if (!Engine::Exists()) return nullptr;
    Engine& e = Engine::Current();
    Camera* found = nullptr;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (auto* c = o.GetComponent<Camera>(); c && c->isMain) {
            found = c;
            return;
        }
        for (auto& ch : o.children()) visit(*ch);
    };
    visit(e.sceneRoot());
    if (!found) visit(e.persistentRoot());
    return found;
}

Vec2 Camera::WorldToScreen(Vec3 w) const {
    Vec2 s = engine().screenSize();
    Vec3 c = gameObject()->position();
    float pxPerUnit = s.y / (2 * orthographicSize);
    return {s.x / 2 + (w.x - c.x) * pxPerUnit, s.y / 2 + (w.y - c.y) * pxPerUnit};
}

Vec3 Camera::ScreenToWorld(Vec2 p) const {
    Vec2 s = engine().screenSize();
    Vec3 c = gameObject()->position();
    float unitsPerPx = (2 * orthographicSize) / s.y;
    return {c.x + (p.x - s.x / 2) * unitsPerPx, c.y + (p.y - s.y / 2) * unitsPerPx, 0};
}

}  // namespace sb
