#include "playback/reading_menu_script.h"

#include <algorithm>
#include <array>
#include <utility>

#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/main_menu_script.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "progress/progress.h"
#include "progress/reading_progress.h"
#include "story/passag_script.h"

namespace sb {
namespace {

// A value as the button shows it: a catalogue key with its designed English, or plain
// text (a percentage) when the key is empty.
struct Shown {
    std::string key, text;
};

Shown onOff(bool on) {
    return on ? Shown{"settingOn", "On"} : Shown{"settingOff", "Off"};
}

Shown percent(int value) {
    return {"", std::to_string(value) + " %"};
}

Shown speedShown(TextSpeed s) {
    switch (s) {
        case TextSpeed::Slow:
            return {"speedSlow", "Slow"};
        case TextSpeed::Fast:
            return {"speedFast", "Fast"};
        case TextSpeed::Instant:
            return {"speedInstant", "Instant"};
        case TextSpeed::Normal:
            break;
    }
    return {"speedNormal", "Normal"};
}

Shown valueOf(const std::string& setting) {
    if (setting == "text-speed") return speedShown(ReadingProgress::Speed());
    if (setting == "auto") return onOff(ReadingProgress::AutoForward());
    if (setting == "skip") return onOff(ReadingProgress::SkipRead());
    if (setting == "skip-unread") return onOff(ReadingProgress::SkipUnread());
    if (setting == "skip-after-choices") return onOff(ReadingProgress::SkipAfterChoices());
    if (setting == "auto-delay") {
        // The seconds with the language's short unit.
        const int tenths = ReadingProgress::AutoForwardDelay();
        std::string unit = TextManager::setLng ? TextManager::GetText("secondsShort") : "s";
        if (unit == "secondsShort") unit = "s";
        return {"", ReadingProgress::DelayText(tenths) + " " + unit};
    }
    if (setting == "text-size") return percent(ReadingProgress::TextSize());
    if (setting == "contrast") return onOff(ReadingProgress::HighContrast());
    if (setting == "reduced-motion") return onOff(ReadingProgress::ReducedMotion());
    if (setting == "music-volume") return percent(ReadingProgress::MusicVolume());
    if (setting == "sound-volume") return percent(ReadingProgress::SoundVolume());
    if (setting == "captions") return onOff(ReadingProgress::Captions());
    if (setting == "self-voicing") return onOff(ReadingProgress::SelfVoicing());
    return {"", "?"};
}

// The next of a cycle of values, after the one that holds now (the first when none does).
template <typename T, std::size_t N>
T nextOf(const std::array<T, N>& cycle, T now) {
    auto it = std::find(cycle.begin(), cycle.end(), now);
    return it == cycle.end() || std::next(it) == cycle.end() ? cycle.front() : *std::next(it);
}

std::string word(bool on) {
    return on ? "on" : "off";
}

}  // namespace

void ReadingMenuScript::OnEnable() {
    Refresh();
}

void ReadingMenuScript::Step(const std::string& setting) {
    static constexpr std::array kSpeeds = {TextSpeed::Slow, TextSpeed::Normal, TextSpeed::Fast,
                                           TextSpeed::Instant};
    static constexpr std::array kSizes = {100, 125, 150};
    // Down from full, so a press never startles with a louder sound; from silence, back up.
    static constexpr std::array kVolumes = {100, 75, 50, 25, 0};
    std::string value;
    if (setting == "text-speed")
        value = ReadingProgress::SpeedName(nextOf(kSpeeds, ReadingProgress::Speed()));
    else if (setting == "text-size")
        value = std::to_string(nextOf(kSizes, ReadingProgress::TextSize()));
    else if (setting == "music-volume")
        value = std::to_string(nextOf(kVolumes, ReadingProgress::MusicVolume()));
    else if (setting == "sound-volume")
        value = std::to_string(nextOf(kVolumes, ReadingProgress::SoundVolume()));
    else
        value = word(valueOf(setting).key != "settingOn");
    std::string error;
    Reading::Set(setting, value, error);
    Refresh();
}

namespace {
constexpr std::array kSpeedOrder = {TextSpeed::Slow, TextSpeed::Normal, TextSpeed::Fast,
                                    TextSpeed::Instant};

// A slider's step for the stored value, and the value for a step.
int stepOf(const std::string& setting) {
    if (setting == "text-speed") {
        auto it = std::find(kSpeedOrder.begin(), kSpeedOrder.end(), ReadingProgress::Speed());
        return static_cast<int>(it - kSpeedOrder.begin());
    }
    if (setting == "auto-delay") return ReadingProgress::AutoForwardDelay() / 5 - 1;
    if (setting == "music-volume") return (ReadingProgress::MusicVolume() + 5) / 10;
    if (setting == "sound-volume") return (ReadingProgress::SoundVolume() + 5) / 10;
    return 0;
}

std::string valueOfStep(const std::string& setting, int index) {
    if (setting == "text-speed")
        return std::string(ReadingProgress::SpeedName(
            kSpeedOrder[std::clamp<std::size_t>(index, 0, kSpeedOrder.size() - 1)]));
    if (setting == "auto-delay") {
        return ReadingProgress::DelayText(5 * (index + 1));
    }
    return std::to_string(index * 10);
}
}  // namespace

void ReadingMenuScript::Slide(const std::string& setting, int index) {
    std::string error;
    if (!Reading::Set(setting, valueOfStep(setting, index), error))
        Log::Write("Reading page: " + error);
    Refresh();
}

void ReadingMenuScript::OnDisable() {
    // However the page closes (its back control, the back key, the panel closing).
    Progress::Flush();
}

void ReadingMenuScript::Close() {
    gameObject()->SetActive(false);
    // Opened from the story, the page is all the panel showed: closing it goes back there.
    MainMenuScript* menu = MainMenuScript::Instance;
    if (menu && menu->gameMenu && menu->gameMenu->activeInHierarchy()) menu->CloseSettingsMenu();
}

void ReadingMenuScript::Refresh() {
    // The rows' sides in Arabic are the page's mirroring, set where the page is built.
    for (Row& row : rows) {
        if (row.slider) {
            row.slider->rightToLeft = PassagScript::isArabic;
            row.slider->SetValue(stepOf(row.setting));
        }
        if (!row.valueText) continue;
        Shown shown = valueOf(row.setting);
        // A percentage reads the same in every language, so only words are translated.
        if (shown.key.empty()) {
            tx_LOC::ShowTranslated(*row.valueText, shown.text);
            continue;
        }
        row.valueText->SetText(shown.text);
        auto* loc = row.valueText->gameObject()->GetComponent<tx_LOC>();
        if (!loc) loc = row.valueText->gameObject()->AddComponent<tx_LOC>();
        loc->STRING = shown.key;
        loc->Refresh();
    }
}

}  // namespace sb
