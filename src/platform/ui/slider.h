// A slider of whole steps along its own rectangle: a fill from the start to the knob, and
// the knob. Dragging puts the knob on the step nearest the pointer; a tap beside the knob
// moves it one step towards the tap. Right to left, the start is at the right.
#pragma once

#include <functional>

#include "platform/core/component.h"

namespace sb {

class Slider : public Component {
  public:
    int steps = 2;  // values 0 .. steps - 1
    bool rightToLeft = false;
    SceneObject* fill = nullptr;  // laid from the start to the knob
    SceneObject* knob = nullptr;
    // Told the new value after the player moved the knob.
    std::function<void(int)> onChange;

    int value() const { return value_; }
    // Sets the value (kept within the steps) and lays out the fill and the knob; the
    // listener is not told.
    void SetValue(int v);
    // Lays out again (after the direction changed).
    void Layout();

    bool HandlesClick() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnPointerClick(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override { OnDrag(e); }
    void OnDrag(const PointerEvent& e) override;

  private:
    // 0 at the start, 1 at the end, of a world x.
    float along(float worldX) const;
    void change(int v);
    int value_ = 0;
};

}  // namespace sb
