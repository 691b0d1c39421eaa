// Lays a running scene out again for a new screen size, without building it anew: what the
// player and the game have done to it (the chapter being read, a list scrolled, a panel
// open) stays as it is.
//
// Scene builders lay a scene out once, for the screen size they are built at. The scene's
// builder runs on two scratch roots that never awake, at the size the live scene is laid
// out for and at the new one; every object of the live scene that the builder made (the
// same name, the same how-manieth of that name under the same parent) then moves, resizes
// and rescales by the difference between the two, and its labels' font sizes and panels'
// corners change by theirs. What the game moved or grew since keeps its own offset. Objects
// the game made as it ran are left alone; their components hear OnScreenResized, as every
// awoken component does, and lay themselves out again there.
#pragma once

#include "platform/core/vec.h"

namespace sb {

class Engine;
class SceneObject;

// Sets the engine's screen size to `size` and lays its active scene out for it. Nothing
// happens when the scene is already laid out for `size`.
void RelayoutScene(Engine& engine, Vec2 size);

// The geometry step alone: applies to `live` how `after` differs from `before`, object by
// matching object.
void ApplyLayoutChange(SceneObject& live, const SceneObject& before, const SceneObject& after);

}  // namespace sb
