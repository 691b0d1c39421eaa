// Makes a vertical scroll view behave like a carousel of equally spaced screens: the end
// of a drag snaps to the nearest screen, the previous and next buttons step one screen at
// constant speed. Its set-up is shared by all instances: one snapping list per run.
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace sb {

class ScrollRect;

class ScrollRectSnap : public Component {
  public:
    int screens = 1;  // scene data, at least 1
    // Normalised scroll units per second; every step sets 0.5.
    float snapSpeed = 0.0f;
    float stepSize = 0.0f;
    // Snap positions, screen 0 at the top (1) and the last at the bottom (0).
    static std::vector<float> points;
    static ScrollRect* scroll;
    static bool isInited;
    bool LerpV = false;
    float targetV = 0.0f;

    ScrollRectSnap();

    // Jumps to screen `target`; the first call also sets the list up.
    void FocusOn(int target);
    void MoveToPrevious();
    void MoveToNext();
    void SnapBackToSame();
    void Update() override;

    // The index of the entry closest to f; the lower index on a tie, 0 when empty.
    static int FindNearest(float f, const std::vector<float>& array);

    // The drag goes on to the scroll view; its end snaps. This component must come before
    // the scroll view on the object, since the first drag handler gets the events.
    bool HandlesDrag() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

  private:
    void setUp();
    bool ready(const char* operation) const;
    void snapTo(int screen);
};

}  // namespace sb
