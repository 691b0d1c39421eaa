#include "playback/reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/host_bridge.h"
#include "menus/main_menu_script.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/text/unicode.h"
#include "platform/ui/ui.h"
#include "playback/reading_screen.h"
#include "progress/progress.h"
#include "stage/audio_manager.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {
namespace {

const bool kRegistered = StaticState::Register([] { Reading::skipping = false; });

bool shown(const SceneObject* panel) {
    return panel && panel->activeInHierarchy();
}

// The language code of the interface catalogue: "local_fr" -> "fr".
std::string languageCode() {
    std::string catalogue = Progress::UsedLanguage("local_en");
    auto cut = catalogue.find('_');
    return cut == std::string::npos ? catalogue : catalogue.substr(cut + 1);
}

bool visible(const Text* t) {
    return t && t->gameObject() && t->gameObject()->activeInHierarchy() && !t->text().empty();
}

}  // namespace

bool Reading::skipping = false;

Reading::Rate Reading::RateOf(TextSpeed speed) {
    switch (speed) {
        case TextSpeed::Slow:
            return {4, 1, false};
        case TextSpeed::Fast:
            return {1, 2, false};
        case TextSpeed::Instant:
            return {0, 0, true};
        case TextSpeed::Normal:
            break;
    }
    return {2, 1, false};
}

double Reading::AutoForwardWait(std::size_t glyphs) {
    return ReadingProgress::AutoForwardDelay() / 10.0 + 0.04 * static_cast<double>(glyphs);
}

void Reading::ToggleSkip() {
    skipping = !skipping;
    // Turned on over a passage already typed and read, it moves on from there at once.
    PassagScript* node = ChapterScript::currentPassage;
    if (skipping && node && node->gameObject()->activeInHierarchy()) node->SkipIfRead();
}

SceneObject* Reading::CoveringPanel() {
    for (SceneObject* panel : {PassagScript::changeroom, PassagScript::shopPanel,
                               PassagScript::videoFinished, PassagScript::videoNotFinished,
                               PassagScript::askTowatchVideo, PassagScript::dropDownMenu})
        if (shown(panel)) return panel;
    if (ReadingScreen::Instance && shown(ReadingScreen::Instance->historyPanel))
        return ReadingScreen::Instance->historyPanel;
    // The settings opened from the in-story menu.
    if (MainMenuScript* menu = MainMenuScript::Instance;
        menu && shown(menu->gameMenu) && shown(menu->settingsMenu))
        return menu->settingsMenu;
    return nullptr;
}

bool Reading::StoryWaits() {
    return CoveringPanel() != nullptr;
}

namespace {

struct Switch {
    const char* name;
    bool (*get)();
    void (*set)(bool);
};
constexpr Switch kSwitches[] = {
    {"auto", &ReadingProgress::AutoForward, &ReadingProgress::SetAutoForward},
    {"skip", &ReadingProgress::SkipRead, &ReadingProgress::SetSkipRead},
    {"skip-unread", &ReadingProgress::SkipUnread, &ReadingProgress::SetSkipUnread},
    {"skip-after-choices", &ReadingProgress::SkipAfterChoices,
     &ReadingProgress::SetSkipAfterChoices},
    {"contrast", &ReadingProgress::HighContrast, &ReadingProgress::SetHighContrast},
    {"reduced-motion", &ReadingProgress::ReducedMotion, &ReadingProgress::SetReducedMotion},
    {"captions", &ReadingProgress::Captions, &ReadingProgress::SetCaptions},
    {"self-voicing", &ReadingProgress::SelfVoicing, &ReadingProgress::SetSelfVoicing},
};

bool wholeNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::stoi(text);
    return true;
}

}  // namespace

bool Reading::Set(const std::string& name, const std::string& value, std::string& error) {
    if (name == "text-speed") {
        TextSpeed speed;
        if (!ReadingProgress::SpeedFromName(value, speed)) {
            error = "text-speed is slow, normal, fast or instant";
            return false;
        }
        ReadingProgress::SetSpeed(speed);
        return true;
    }
    if (name == "text-size") {
        int percent = 0;
        if (!wholeNumber(value, percent) || (percent != 100 && percent != 125 && percent != 150)) {
            error = "text-size is 100, 125 or 150";
            return false;
        }
        ReadingProgress::SetTextSize(percent);
        return true;
    }
    if (name == "auto-delay") {
        // Seconds with at most one decimal: "2", "2.5".
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        const int tenths = static_cast<int>(std::lround(seconds * 10));
        if (value.empty() || *end || !std::isfinite(seconds) ||
            tenths < ReadingProgress::kAutoDelayMin || tenths > ReadingProgress::kAutoDelayMax ||
            std::abs(seconds * 10 - tenths) > 1e-6) {
            error = "auto-delay is a number of seconds from 0.5 to 5, in tenths";
            return false;
        }
        ReadingProgress::SetAutoForwardDelay(tenths);
        return true;
    }
    if (name == "music-volume" || name == "sound-volume") {
        int percent = 0;
        if (!wholeNumber(value, percent) || percent > 100) {
            error = name + " is a whole number from 0 to 100";
            return false;
        }
        if (name == "music-volume")
            ReadingProgress::SetMusicVolume(percent);
        else
            ReadingProgress::SetSoundVolume(percent);
        ApplyVolumes();
        return true;
    }
    for (const Switch& s : kSwitches) {
        if (name != s.name) continue;
        if (value != "on" && value != "off") {
            error = name + " is on or off";
            return false;
        }
        s.set(value == "on");
        // Turned off, it falls silent at once rather than at the end of the line.
        if (name == "self-voicing" && value == "off" && HostBridge::HostPresent())
            HostBridge::Ask("SelfVoicing", [] { HostBridge::StopSpeaking(); });
        return true;
    }
    error = "no setting '" + name +
            "' (text-speed, auto, auto-delay, skip, skip-unread, skip-after-choices, "
            "text-size, contrast, reduced-motion, music-volume, sound-volume, captions, "
            "self-voicing)";
    return false;
}

std::vector<std::string> Reading::Describe(bool changedOnly) {
    std::vector<std::string> out;
    auto add = [&](std::string line, bool isDefault) {
        if (!changedOnly || !isDefault) out.push_back(std::move(line));
    };
    auto onOff = [&](const char* name) {
        for (const Switch& s : kSwitches)
            if (std::string(name) == s.name)
                add(std::string(name) + (s.get() ? " on" : " off"), !s.get());
    };
    const TextSpeed speed = ReadingProgress::Speed();
    add("text-speed " + std::string(ReadingProgress::SpeedName(speed)), speed == TextSpeed::Normal);
    onOff("auto");
    const int delay = ReadingProgress::AutoForwardDelay();
    add("auto-delay " + ReadingProgress::DelayText(delay),
        delay == ReadingProgress::kAutoDelayDefault);
    onOff("skip");
    onOff("skip-unread");
    onOff("skip-after-choices");
    add("text-size " + std::to_string(ReadingProgress::TextSize()),
        ReadingProgress::TextSize() == 100);
    onOff("contrast");
    onOff("reduced-motion");
    add("music-volume " + std::to_string(ReadingProgress::MusicVolume()),
        ReadingProgress::MusicVolume() == 100);
    add("sound-volume " + std::to_string(ReadingProgress::SoundVolume()),
        ReadingProgress::SoundVolume() == 100);
    onOff("captions");
    onOff("self-voicing");
    return out;
}

void Reading::ApplyVolumes() {
    if (AudioManager::Instance)
        AudioManager::Instance->SetVolumes(ReadingProgress::MusicVolume(),
                                           ReadingProgress::SoundVolume());
}

std::string Reading::Speakable(const std::string& text, bool arabic) {
    if (!arabic) return text;
    // Display order runs right to left within each line: read each line backwards.
    std::string out;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::vector<char32_t> cps = Unicode::CodePoints(text.substr(from, end - from));
        std::reverse(cps.begin(), cps.end());
        if (!out.empty()) out += '\n';
        out += Unicode::FromCodePoints(cps);
        from = end + 1;
    }
    return Unicode::Compatible(out);
}

void Reading::Voice(const PassagScript& node) {
    if (!ReadingProgress::SelfVoicing() || !HostBridge::HostPresent()) return;
    const bool arabic = PassagScript::isArabic;
    const std::string code = languageCode();
    HostBridge::Ask("SelfVoicing", [&] {
        HostBridge::StopSpeaking();
        if (visible(node.charNameDisplay))
            HostBridge::Speak(Speakable(node.charNameDisplay->text(), arabic), code);
        if (!node.text.empty()) HostBridge::Speak(Speakable(node.text, arabic), code);
        for (const Text* option : node.options)
            if (visible(option)) HostBridge::Speak(Speakable(option->text(), arabic), code);
    });
}

}  // namespace sb
