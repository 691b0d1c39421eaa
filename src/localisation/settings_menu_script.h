// The settings panel: the sound switch with its two icons (the panel's button and the
// story screen's drop-down icon), the current language's flag, and the doors out of the
// game: rating, sharing, more games, the privacy policy and plain links.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/sprite.h"

namespace sb {

class Image;

class SettingsMenuScript : public Component {
  public:
    // Scene data.
    SpriteRef musicOnSprite, musicOffSprite;  // the panel's sound button
    SpriteRef dropDownOnS, dropDownOffS;      // the drop-down menu's sound icon
    Image* dropDownSoundRend = nullptr;
    Image* musicImage = nullptr;
    SceneObject* languagesHolder = nullptr;
    // One flag per language, in the icon order the stage director sends.
    std::vector<SpriteRef> lngIcons;
    Image* lngIconRend = nullptr;
    // The privacy-policy page, a setting of the scene data.
    std::string privacyPolicyUrl;

    SettingsMenuScript();

    void Awake() override;
    void OnEnable() override;

    void InitDropdownSoundIcons();
    void MusicToggle();
    void SwitchLngIcon(int id);
    void Rate();
    void Share();
    void MoreGames();
    void OpenPrivacyPolicy();
    // Only http, https and mailto addresses are opened; any other is logged.
    void OpenUrl(const std::string& s);

  private:
    void showSound(bool muted);
};

}  // namespace sb
