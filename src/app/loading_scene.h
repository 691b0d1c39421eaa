// The loading screen as a scene of its own, the one the game opens on: the game's title
// over the menu backdrop, a loading bar with the percentage under it, the continue button
// and the black overlay that covers the switch to the main scene. Texts come from
// "scene/loading.json".
//
// Objects a caller or a test reaches by name: "LoadScene" (the controller's object),
// "LoadingBar", "Percentage", "ContinueBtn", "BlackScreen".
#pragma once

namespace sb {

class Engine;
class SceneObject;

// Builds the loading screen under `root` (an Engine scene builder).
void BuildLoadingScene(SceneObject& root);

// Registers BuildLoadingScene as kLoadingSceneName, and the main scene it lets in.
void RegisterLoadingScene(Engine& engine);

inline constexpr const char* kLoadingSceneName = "loadScene";

}  // namespace sb
