// The main scene, assembled from content: the stage, the story screen the chapters draw
// on, and the menus with every panel, button and label the menu controller names, laid
// out for a portrait screen. Scene data (prices, page addresses, chapter titles and icons,
// the interface labels) comes from "scene/main_menu.json".
//
// Objects a caller or a test reaches by name: "MainMenu" (the controller's object),
// "MainMenuPanel", "ChapterMenu" with "Chapter1".."Chapter14" and "ComingSoon" (each
// chapter with "Lock", "Play" and "Timer"), "PlayButton", "ShopPanel", "TimerPanel",
// "ChapterDoneMenu", "OptionsPanel", "GameMenu", "ChapterControl", "GameControl".
#pragma once

#include <string>

namespace sb {

class Engine;
class SceneObject;

// Builds the main scene under `root` (an Engine scene builder).
void BuildMainScene(SceneObject& root);

// Registers BuildMainScene as the scene "mainScene".
void RegisterMainScene(Engine& engine);

// The scene name the loading screen lets in.
inline constexpr const char* kMainSceneName = "mainScene";

}  // namespace sb
