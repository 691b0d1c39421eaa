// A small scene that shows what the engine layer draws: a background picture, a
// character sprite through the camera, and English, Russian and Arabic text on a canvas.
#pragma once

#include "platform/core/scene_object.h"

namespace sb {

void BuildDemoScene(SceneObject& root);

}  // namespace sb
