#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/text/arabic_shaper.h"

namespace sb {

void Canvas::Awake() { Update(); }

void Canvas::Update() {
    Vec2 s = engine().screenSize();
    gameObject()->SetSize(s);
    gameObject()->SetPosition({s.x / 2, s.y / 2, 0});
}

std::string Text::shownText() const {
    return hinduDigits ? ArabicFixer::Fix(text_, true, true) : text_;
}

bool Button::Press() {
    if (!interactable || !gameObject() || !gameObject()->activeInHierarchy()) return false;
    auto handlers = onClick_;  // a handler may change the list
    for (auto& fn : handlers) Engine::Guard("button click", fn);
    return true;
}

// Content travel: how far the content can move inside the view on one axis.
namespace {
float travel(float contentSize, float viewSize) { return std::max(0.0f, contentSize - viewSize); }
}  // namespace

float ScrollRect::verticalNormalizedPosition() const {
    if (!content) return 0;
    float t = travel(content->size().y, gameObject()->size().y);
    if (t <= 0) return 0;
    // At the top (1) the content's top edge meets the view's top edge.
    float viewTop = gameObject()->size().y / 2;
    float contentTop = content->localPosition().y + content->size().y / 2;
    float offset = contentTop - viewTop;  // 0 at the top, t at the bottom
    return std::clamp(1.0f - offset / t, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    if (!content) return;
    v = std::clamp(v, 0.0f, 1.0f);
    float t = travel(content->size().y, gameObject()->size().y);
    float viewTop = gameObject()->size().y / 2;
    Vec3 p = content->localPosition();
    p.y = viewTop + (1.0f - v) * t - content->size().y / 2;
    content->SetLocalPosition(p);
}

float ScrollRect::horizontalNormalizedPosition() const {
    if (!content) return 0;
    float t = travel(content->size().x, gameObject()->size().x);
    if (t <= 0) return 0;
    float viewLeft = -gameObject()->size().x / 2;
    float contentLeft = content->localPosition().x - content->size().x / 2;
    return std::clamp((viewLeft - contentLeft) / t, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    if (!content) return;
    v = std::clamp(v, 0.0f, 1.0f);
    float t = travel(content->size().x, gameObject()->size().x);
    float viewLeft = -gameObject()->size().x / 2;
    Vec3 p = content->localPosition();
    p.x = viewLeft - v * t + content->size().x / 2;
    content->SetLocalPosition(p);
}

void ScrollRect::MoveContent(Vec2 delta) {
    if (!content) return;
    Vec3 p = content->localPosition();
    if (horizontal) p.x += delta.x;
    if (vertical) p.y += delta.y;
    content->SetLocalPosition(p);
    Clamp();
}

void ScrollRect::Clamp() {
    if (vertical) SetVerticalNormalizedPosition(verticalNormalizedPosition());
    if (horizontal) SetHorizontalNormalizedPosition(horizontalNormalizedPosition());
}

void ScrollRect::OnBeginDrag(const PointerEvent&) {
    dragging_ = true;
    velocity = {};
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    MoveContent(e.delta);
    lastDelta_ = e.delta;
    float dt = engine().deltaTime();
    if (dt > 0) velocity = e.delta * (1.0f / dt);
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::Update() {
    if (dragging_ || !inertia || !content) return;
    float dt = engine().deltaTime();
    if (dt <= 0 || velocity.Length() < 1.0f) {
        velocity = {};
        return;
    }
    MoveContent(velocity * dt);
    velocity = velocity * std::pow(decelerationRate, dt);
}

}  // namespace sb
