// The gem that flies to the gem counter after a reward. Its first showing (the scene
// shows it at start) only prepares it; every later showing flies it along a curve pulled
// toward a control point and the counter, lands within about a second and hides.
#pragma once

#include "platform/core/component.h"
#include "platform/core/vec.h"

namespace sb {

class Image;

class MovingGemScript : public Component {
  public:
    // The gem's own rectangle object, taken on first activation.
    SceneObject* thisR = nullptr;
    // Scene data: the target (the gem counter) and the curve's control point.
    SceneObject* whereToMove = nullptr;
    SceneObject* midPosition = nullptr;
    // The particle effect, the gem object's first child.
    SceneObject* ptclSystem = nullptr;
    bool isInited = false;
    Vec3 startPosition{};
    float time = 0;
    bool gotToTarget = true;

    MovingGemScript();

    void OnEnable() override;
    void Update() override;

    // A quadratic Bezier point; t is clamped to 0..1 and z is 0.
    static Vec3 GetPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t);
    void DoAnim() {}
    void DeactivateObj();

  private:
    Image* image() const;
};

}  // namespace sb
