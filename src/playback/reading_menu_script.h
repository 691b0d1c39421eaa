// The settings panel's Reading page: one row per reading setting, with a slider (text
// speed, auto-forward delay, music and sound volumes) or a value button that steps the
// setting on to its next value (auto-forward, skipping of read and unread passages and
// after choices, text size, high contrast, reduced motion, captions and self-voicing). Values are
// kept in the store at once and flushed when the page closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

class Slider;
class Text;

class ReadingMenuScript : public Component {
  public:
    // Scene data: the value label of each row, by setting name.
    struct Row {
        std::string setting;
        SceneObject* label = nullptr;  // the setting's name
        SceneObject* value = nullptr;  // its value button, or its slider's object
        Text* valueText = nullptr;
        Slider* slider = nullptr;  // for the text speed, the auto-forward delay, the volumes
    };
    // The sliders' steps: four speeds, delays from 0.5 to 5 seconds by halves, volumes by
    // tens of percent.
    static constexpr int kSpeedSteps = 4, kDelaySteps = 10, kVolumeSteps = 11;
    std::vector<Row> rows;

    void OnEnable() override;
    void OnDisable() override;

    // A row's value button: the setting's next value.
    void Step(const std::string& setting);
    // A row's slider moved to step `index`.
    void Slide(const std::string& setting, int index);
    // The page's back control.
    void Close();
    // Shows every row's value as stored, laid out for the current language's direction.
    void Refresh();
};

}  // namespace sb
