// A picture in the world, drawn through the camera. Its size in world units is the
// sprite's pixel size divided by pixelsPerUnit, times the object's world scale.
#pragma once

#include "platform/core/component.h"
#include "platform/core/vec.h"
#include "platform/ui/sprite.h"

namespace sb {

class SpriteRenderer : public Component {
public:
    SpriteRef sprite;
    Color color{255, 255, 255, 255};
    int sortingOrder = 0;  // higher draws later, over lower
    float pixelsPerUnit = 200.0f;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the picture; (0.5, 0) stands it on its feet
    bool flipX = false;

    Vec2 worldSize() const;
};

}  // namespace sb
