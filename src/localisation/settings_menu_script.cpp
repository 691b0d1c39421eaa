/*
 * Connects the settings panel's buttons, which arrive as named messages, to stored progress, the
 * audio manager, the host and the browser. The stored sound value is the shared state: Awake and
 * InitDropdownSoundIcons draw icons from it, and MusicToggle changes it together with the audio
 * and both icons. Host requests go out only when a host is present, and links pass through one
 * address check.
 */
#include "localisation/settings_menu_script.h"

#include "host/host_bridge.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/browser.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "stage/audio_manager.h"

namespace sb {

namespace {

// An image the scene does not set is skipped, so a panel may lack either sound icon or the flag.
void show(Image* image, const SpriteRef& sprite) {
    if (image) image->sprite = sprite;
}

// Host requests that fail are logged here: a button handler has no caller to raise to.
template <typename Fn>
bool askHost(const char* operation, Fn request) {
    try {
        request();
        return true;
    } catch (const HostError& e) {
        HostBridge::LogFailure(operation, e);
        return false;
    }
}

}  // namespace

SettingsMenuScript::SettingsMenuScript() {
    OnMessage("InitDropdownSoundIcons", [this](const std::string&) { InitDropdownSoundIcons(); });
    OnMessage("MusicToggle", [this](const std::string&) { MusicToggle(); });
    OnMessage("Rate", [this](const std::string&) { Rate(); });
    OnMessage("Share", [this](const std::string&) { Share(); });
    OnMessage("MoreGames", [this](const std::string&) { MoreGames(); });
    OnMessage("OpenPrivacyPolicy", [this](const std::string&) { OpenPrivacyPolicy(); });
    OnMessage("OpenUrl", [this](const std::string& s) { OpenUrl(s); });
}

void SettingsMenuScript::Awake() {
    int musicOn = Progress::MusicOn();
    Log::Write(musicImage && musicImage->gameObject() ? musicImage->gameObject()->name()
                                                      : std::string("(no sound button)"));
    showSound(musicOn != 0);
}

void SettingsMenuScript::OnEnable() {
    // The language list starts closed each time the panel is enabled, even if it was left open.
    if (languagesHolder) languagesHolder->SetActive(false);
}

void SettingsMenuScript::InitDropdownSoundIcons() {
    show(dropDownSoundRend, Progress::MusicOn() != 0 ? dropDownOffS : dropDownOnS);
}

void SettingsMenuScript::showSound(bool muted) {
    show(musicImage, muted ? musicOffSprite : musicOnSprite);
    show(dropDownSoundRend, muted ? dropDownOffS : dropDownOnS);
}

void SettingsMenuScript::MusicToggle() {
    // A stored 1 means muted, whatever the key's name says.
    if (Progress::MusicOn() != 0) {
        Progress::SetMusicOn(0);
        // Without an audio manager the choice is still stored and shown.
        if (AudioManager::Instance) AudioManager::Instance->EnableAudio();
        showSound(false);
    } else {
        Progress::SetMusicOn(1);
        if (AudioManager::Instance) AudioManager::Instance->MuteAudio();
        showSound(true);
    }
}

void SettingsMenuScript::SwitchLngIcon(int id) {
    // The negative test comes before the cast, which would turn -1 into a huge index. With three
    // flags, ids 0 to 2 pass and 3 is logged, leaving the current flag in place.
    if (id < 0 || static_cast<std::size_t>(id) >= lngIcons.size()) {
        Log::Write("SettingsMenuScript: no flag " + std::to_string(id));
        return;
    }
    show(lngIconRend, lngIcons[static_cast<std::size_t>(id)]);
}

void SettingsMenuScript::Rate() {
    if (!HostBridge::HostPresent()) return;
    // With no host or a failed request, the stored rated mark stays as it was.
    if (askHost("Rate", [] { HostBridge::Rate(); })) Progress::SetRated(1);
}

void SettingsMenuScript::Share() {
    if (HostBridge::HostPresent()) askHost("Share", [] { HostBridge::Share(); });
}

void SettingsMenuScript::MoreGames() {
    if (HostBridge::HostPresent()) askHost("More", [] { HostBridge::MoreGames(); });
}

void SettingsMenuScript::OpenPrivacyPolicy() {
    OpenUrl(privacyPolicyUrl);
}

void SettingsMenuScript::OpenUrl(const std::string& s) {
    // The privacy policy address takes this path too, so an unusable scene setting is logged and
    // not opened.
    if (!Browser::IsOpenable(s)) {
        Log::Write("SettingsMenuScript: not opening \"" + s + "\"");
        return;
    }
    Browser::Current()->OpenURL(s);
}

}  // namespace sb
