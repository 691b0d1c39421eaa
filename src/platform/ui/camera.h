// The orthographic camera. Its object's world position is where it looks; it shows
// 2 * orthographicSize world units from bottom to top and aspect() times that across.
#pragma once

#include "platform/core/component.h"

namespace sb {

class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    Color background{0, 0, 0, 255};

    // Width divided by height of the screen it draws to.
    float aspect() const;
    // The first active camera marked as the main one, or null.
    static Camera* main();
    bool isMain = true;

    // World point to screen pixels (bottom left origin) and back.
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
};

}  // namespace sb
