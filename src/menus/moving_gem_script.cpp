/*
 * Flies a gem image to a target and hides it again, one run per activation. OnEnable records the
 * starting place the first time; later it resets position, opacity and time, and Update moves the
 * gem until gotToTarget is set. Landing schedules DeactivateObj, which switches the object off so
 * that the next activation can start a new run.
 */
#include "menus/moving_gem_script.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "progress/reading_progress.h"

namespace sb {

namespace {
constexpr double kAnimDelay = 0.5;
constexpr double kHideDelay = 1.0;
constexpr float kLandingDistance = 0.1f;
}  // namespace

MovingGemScript::MovingGemScript() {
    OnMessage("DoAnim", [this](const std::string&) { DoAnim(); });
    OnMessage("DeactivateObj", [this](const std::string&) { DeactivateObj(); });
}

Image* MovingGemScript::image() const {
    return gameObject()->GetComponent<Image>();
}

void MovingGemScript::OnEnable() {
    SceneObject* self = gameObject();
    if (!isInited) {
        thisR = self;
        startPosition = self->localPosition();
        startPosition.z = 0;
        ptclSystem = self->childCount() > 0 ? self->GetChild(0) : nullptr;
        isInited = true;
        gotToTarget = true;
        // Being switched off is what makes the next activation call OnEnable again, now with
        // isInited set.
        self->SetActive(false);
        return;
    }
    self->SetLocalPosition(startPosition);
    // Images have no switch of their own: a landed gem is made transparent.
    if (Image* img = image()) img->color.a = 255;
    time = 0;
    if (ReadingProgress::ReducedMotion()) {
        // No flight: the counter shows the new total, and the gem goes at once.
        if (Image* img = image()) img->color.a = 0;
        gotToTarget = true;
        Invoke("DeactivateObj", kHideDelay, [this] { DeactivateObj(); });
        return;
    }
    gotToTarget = false;
    if (ptclSystem) ptclSystem->SetActive(true);
    Invoke("DoAnim", kAnimDelay, [this] { DoAnim(); });
}

// The three weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25, so x values of 0, 4 and 8
// give 4.
Vec3 MovingGemScript::GetPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float u = 1 - t;
    return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
            u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y, 0};
}

void MovingGemScript::Update() {
    if (gotToTarget || !whereToMove) return;
    time += engine().deltaTime();
    Vec3 mid = midPosition ? midPosition->position() : whereToMove->position();
    Vec3 target = whereToMove->position();
    // The curve starts anew from the gem's present position each frame, while t is the time since
    // launch. After one second t is clamped to 1 and the point is the target itself, so the
    // landing test below is met by then.
    gameObject()->SetPosition(GetPoint(gameObject()->position(), mid, target, time));
    if (std::fabs(gameObject()->position().y - target.y) <= kLandingDistance) {
        if (Image* img = image()) img->color.a = 0;
        gotToTarget = true;
        Invoke("DeactivateObj", kHideDelay, [this] { DeactivateObj(); });
    }
}

void MovingGemScript::DeactivateObj() {
    gameObject()->SetActive(false);
    if (ptclSystem) ptclSystem->SetActive(false);
}

}  // namespace sb
