// One carousel of the change room: shows one item of a kind (hair, outfit or lips) at a
// time, steps forward on a press and by the direction of a horizontal drag, and tells the
// change-room controller every new index so the preview follows.
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace sb {

class SceneObject;

class ChangeMenuItemSwap : public Component {
  public:
    // Scene data: one object per choice, in the order of the change room's lists.
    std::vector<SceneObject*> items;
    // The kind of item; the first true one in the order hair, outfit, lips decides.
    bool isHair = false;
    bool isOutfit = false;
    bool isLips = false;

    int currentItem = 0;
    float startX = 0;

    void Awake() override;

    void NextItem();
    void PreviousItem();

    bool HandlesPress() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

  private:
    void show(int index, bool on) const;
    void notify() const;
};

}  // namespace sb
