// Shrinks an item of a snapping list as it moves away from the world origin (the middle of
// the view when the camera looks at it): full size within 0.4083511 units, three quarters
// from 0.5444681 units on.
#pragma once

#include "platform/core/component.h"

namespace sb {

class ScrollMenuScaller : public Component {
  public:
    static constexpr float kFullSizeRadius = 0.4083511f;
    static constexpr float kMinScale = 0.75f;

    void Update() override;
    // The scale of an item at distance d from the origin.
    static float ScaleAt(float d);
};

}  // namespace sb
