#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

namespace sb {

float Slider::along(float worldX) const {
    const float width = gameObject()->size().x * gameObject()->lossyScale().x;
    if (width <= 0) return 0;
    float t = (worldX - gameObject()->position().x) / width + 0.5f;
    if (rightToLeft) t = 1 - t;
    return std::clamp(t, 0.0f, 1.0f);
}

void Slider::SetValue(int v) {
    value_ = std::clamp(v, 0, std::max(0, steps - 1));
    Layout();
}

void Slider::Layout() {
    const Vec2 size = gameObject()->size();
    const float t = steps > 1 ? static_cast<float>(value_) / static_cast<float>(steps - 1) : 0;
    const float side = rightToLeft ? -1.0f : 1.0f;
    // Local x of the knob: from the start edge across the width.
    const float knobX = side * (t - 0.5f) * size.x;
    if (knob) knob->SetLocalPosition({knobX, 0, 0});
    if (fill) {
        const float start = -side * size.x / 2;
        fill->SetSize({std::abs(knobX - start), fill->size().y});
        fill->SetLocalPosition({(start + knobX) / 2, 0, 0});
    }
}

void Slider::change(int v) {
    v = std::clamp(v, 0, std::max(0, steps - 1));
    if (v == value_) return;
    SetValue(v);
    if (onChange) onChange(value_);
}

void Slider::OnPointerClick(const PointerEvent& e) {
    if (steps < 2) return;
    const float at = along(e.position.x) * static_cast<float>(steps - 1);
    // On the knob itself nothing moves; beside it, one step that way.
    if (std::abs(at - static_cast<float>(value_)) < 0.5f) return;
    change(value_ + (at > static_cast<float>(value_) ? 1 : -1));
}

void Slider::OnDrag(const PointerEvent& e) {
    if (steps < 2) return;
    change(static_cast<int>(std::lround(along(e.position.x) * static_cast<float>(steps - 1))));
}

}  // namespace sb
