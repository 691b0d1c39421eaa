// The settings panel's contents in the main scene: the sound switch, the language row with
// its flag, rating, sharing, more games and the privacy policy, and the language list (a
// snapping scroll list) on a page of its own. Also the text table's object and the link
// by which a language change tells the panel which flag to show.
#pragma once

#include <functional>
#include <string>

namespace sb {

class MainMenuScript;
class SceneObject;

// Fills the main menu's settings panel (its "Box", "LanguagesMenu" and "InfoMenu" must
// exist) and adds the "TextManager" object under `root`. `click` runs before every button.
void BuildSettingsPanel(SceneObject& root, MainMenuScript& menu, std::function<void()> click);

}  // namespace sb
