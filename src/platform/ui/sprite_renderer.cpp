#include "platform/ui/sprite_renderer.h"

#include "platform/core/scene_object.h"

namespace sb {

Vec2 SpriteRenderer::worldSize() const {
    if (!sprite || pixelsPerUnit <= 0) return {};
    Vec3 s = gameObject() ? gameObject()->lossyScale() : Vec3{1, 1, 1};
    return {sprite->width / pixelsPerUnit * s.x, sprite->height / pixelsPerUnit * s.y};
}

}  // namespace sb
