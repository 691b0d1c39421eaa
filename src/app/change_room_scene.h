// The change room's panel, assembled from "scene/change_room.json": a preview figure of
// Emma in front of a backdrop, a tab strip (hair, lips, outfit, eyes) with one page each,
// the item carousels, and the confirm button. It also hands the change-room controller
// its lists and Emma's hair, lips and eye objects on the stage.
//
// Objects reached by name: "ChangeRoom" (the panel), "ChangeRoomPreview" (the preview's
// world objects, shown with the panel), "Tab0".."Tab3", "HairCarousel", "LipsCarousel",
// "OutfitCarousel", "HairNext", "HairPrevious" and the like, "Eyes0".., "ConfirmButton".
#pragma once

#include <string>

#include "platform/core/vec.h"

namespace sb {

class GameControl;
class SceneObject;

struct ChangeRoomLabels {
    std::string title = "Change room";
    std::string confirm = "Done";
};

// Builds the panel under `canvas` (inactive; the controller opens it) and wires `game`.
// Emma is the stage director's; the preview stands under the main camera. Missing data is
// logged and leaves the part concerned empty.
SceneObject* BuildChangeRoom(SceneObject& canvas, GameControl& game, Vec2 screen,
                             const ChangeRoomLabels& labels);

}  // namespace sb
