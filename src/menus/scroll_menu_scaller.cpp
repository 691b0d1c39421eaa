#include "menus/scroll_menu_scaller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

namespace sb {

float ScrollMenuScaller::ScaleAt(float d) {
    if (d <= 0.0f) return 1.0f;  // at the origin the ratio is infinite
    return std::clamp(kFullSizeRadius / d, kMinScale, 1.0f);
}

void ScrollMenuScaller::Update() {
    Vec3 p = gameObject()->position();
    float k = ScaleAt(std::hypot(p.x, p.y));
    gameObject()->SetLocalScale({k, k, 0.0f});
}

}  // namespace sb
