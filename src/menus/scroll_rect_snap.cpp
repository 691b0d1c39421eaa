/*
 * Brings a vertical scroll view to rest on one of several evenly spaced screens. FocusOn sets up
 * the shared points on its first call and jumps to a screen; the other moves do nothing but log
 * until that has happened. They pick a target and set LerpV, and Update then glides towards it
 * frame by frame. A drag stops the glide and its end snaps to the nearest screen. The points, the
 * view and the set-up flag are static, so they serve one list at a time.
 */
#include "menus/scroll_rect_snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/ui/ui.h"

namespace sb {

std::vector<float> ScrollRectSnap::points;
ScrollRect* ScrollRectSnap::scroll = nullptr;
bool ScrollRectSnap::isInited = false;

namespace {

// The three belong together: with the view cleared but isInited left true, FocusOn would skip
// setUp and ready would turn down every call.
const bool registered = StaticState::Register([] {
    ScrollRectSnap::points.clear();
    ScrollRectSnap::scroll = nullptr;
    ScrollRectSnap::isInited = false;
});

constexpr float kNextSpeed = 0.5f;

// Float steps can end a hair off the target. For positions between 0 and 1 the factor is 1, so the
// tolerance is one millionth.
bool reached(float a, float b) {
    return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

ScrollRectSnap::ScrollRectSnap() {
    OnMessage("FocusOn", [this](const std::string& s) { FocusOn(std::atoi(s.c_str())); });
    OnMessage("MoveToPrevious", [this](const std::string&) { MoveToPrevious(); });
    OnMessage("MoveToNext", [this](const std::string&) { MoveToNext(); });
    OnMessage("SnapBackToSame", [this](const std::string&) { SnapBackToSame(); });
}

void ScrollRectSnap::setUp() {
    scroll = gameObject()->GetComponent<ScrollRect>();
    if (scroll) scroll->inertia = true;
    if (screens < 1) {
        Log::Write("ScrollRectSnap: " + std::to_string(screens) + " screens, using 1");
        screens = 1;
    }
    // With one screen the step would divide by zero; its only point is the bottom.
    stepSize = screens > 1 ? 1.0f / static_cast<float>(screens - 1) : 0.0f;
    points.assign(static_cast<std::size_t>(screens), 0.0f);
    // Screen 0 is at the top, position 1, and the last at 0. Five screens give a step of 0.25 and
    // the points 1, 0.75, 0.5, 0.25 and 0; the loop leaves out the last, which assign has already
    // set to exactly 0.
    for (int i = 0; i < screens - 1; ++i)
        points[static_cast<std::size_t>(i)] = static_cast<float>(screens - 1 - i) * stepSize;
}

bool ScrollRectSnap::ready(const char* operation) const {
    // isInited says only that setUp has run; the view is still null if the object carries no
    // ScrollRect, so it is tested as well.
    if (isInited && scroll && !points.empty()) return true;
    Log::Write(std::string("ScrollRectSnap.") + operation + ": the list is not set up");
    return false;
}

int ScrollRectSnap::FindNearest(float f, const std::vector<float>& array) {
    int best = 0;
    float bestDistance = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
        float d = std::fabs(array[i] - f);
        // The strict comparison keeps the lower index on a tie: 0.75 between the points 1 and 0.5
        // gives the first. An empty array also returns 0, so callers that index with the result
        // check ready first.
        if (i == 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

void ScrollRectSnap::FocusOn(int target) {
    if (!isInited) {
        isInited = true;
        setUp();
    }
    if (!ready("FocusOn")) return;
    if (target < 0 || target >= static_cast<int>(points.size())) {
        Log::Write("ScrollRectSnap.FocusOn: no screen " + std::to_string(target));
        return;
    }
    // A glide or leftover velocity would carry the view away from the screen it is about to jump
    // to.
    LerpV = false;
    scroll->velocity = {};
    scroll->SetVerticalNormalizedPosition(points[static_cast<std::size_t>(target)]);
}

void ScrollRectSnap::snapTo(int screen) {
    targetV = points[static_cast<std::size_t>(screen)];
    LerpV = true;
    // The view's own glide would fight the snap.
    scroll->velocity = {};
}

void ScrollRectSnap::MoveToNext() {
    if (!ready("MoveToNext")) return;
    // Counts from the screen nearest to where the view stands now, not from the target of a glide
    // still under way. On the last screen the minimum keeps the index there, so the view settles
    // on it again.
    int n = FindNearest(scroll->verticalNormalizedPosition(), points);
    snapSpeed = kNextSpeed;
    snapTo(std::min(n + 1, static_cast<int>(points.size()) - 1));
}

void ScrollRectSnap::MoveToPrevious() {
    if (!ready("MoveToPrevious")) return;
    int n = FindNearest(scroll->verticalNormalizedPosition(), points);
    snapSpeed = kNextSpeed;
    snapTo(std::max(n - 1, 0));
}

// Leaves snapSpeed as it is, so the glide uses the speed last set.
void ScrollRectSnap::SnapBackToSame() {
    if (!ready("SnapBackToSame")) return;
    snapTo(FindNearest(scroll->verticalNormalizedPosition(), points));
}

void ScrollRectSnap::Update() {
    if (!LerpV || !scroll) return;
    float now = scroll->verticalNormalizedPosition();
    float step = snapSpeed * static_cast<float>(engine().deltaTime());
    // The clamp limits the move to one step and cannot overshoot: from 0.75 to a target of 0.5, at
    // speed 0.5 and 0.02 seconds a frame, the step is 0.01 and next is 0.74.
    float next = now + std::clamp(targetV - now, -step, step);
    if (reached(next, targetV)) next = targetV;
    scroll->SetVerticalNormalizedPosition(next);
    if (next == targetV) {
        LerpV = false;
    } else if (std::fabs(scroll->verticalNormalizedPosition() - next) > 1e-3f) {
        // The content fits the view (or is missing): it cannot be moved there.
        Log::Write("ScrollRectSnap: the view cannot reach its snap position");
        LerpV = false;
    }
}

void ScrollRectSnap::OnBeginDrag(const PointerEvent& e) {
    LerpV = false;
    // The view is looked up on this object and not taken from the static pointer, so dragging
    // works even before FocusOn has set the list up.
    if (auto* view = gameObject()->GetComponent<ScrollRect>()) view->OnBeginDrag(e);
}

void ScrollRectSnap::OnDrag(const PointerEvent& e) {
    if (auto* view = gameObject()->GetComponent<ScrollRect>()) view->OnDrag(e);
}

void ScrollRectSnap::OnEndDrag(const PointerEvent& e) {
    // The view finishes its drag first; the snap then clears whatever velocity the release left
    // behind.
    if (auto* view = gameObject()->GetComponent<ScrollRect>()) view->OnEndDrag(e);
    SnapBackToSame();
}

}  // namespace sb
