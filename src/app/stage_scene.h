// The stage as a scene of its own, for tools and tests: the camera, the stage director
// with its background renderer, the two slot markers, the eight characters loaded from
// content (inactive), and a main menu that carries the splash. The story screen and the
// menus' panels are not part of it.
#pragma once

namespace sb {

class SceneObject;

struct StageLayout {
    // The slot markers, where the characters' feet stand.
    static constexpr float kLeftSlotX = -2.3f;
    static constexpr float kRightSlotX = 2.3f;
    static constexpr float kSlotY = -5.0f;
    // Half the height the camera shows, in world units.
    static constexpr float kCameraSize = 5.0f;
    // The scene's camOffset, for the screens the aspect rule does not know.
    static constexpr float kCamOffset = 0.0f;
};

// Builds the stage under `root` (an Engine scene builder). Reads the character names
// from "scene/name_sets.json" and recognises the English ones; the characters from
// "characters/<Name>/"; the default location from "scene/stage.json". Missing content is
// logged and leaves the part concerned empty.
void BuildStageScene(SceneObject& root);

}  // namespace sb
