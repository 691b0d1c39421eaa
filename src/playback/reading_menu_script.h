// The settings panel's Reading page: one row per reading setting, each with a value
// button that steps the setting on to its next value (text speed, auto-forward, skipping
// of read passages, text size, high contrast, reduced motion, music and sound volumes,
// captions and self-voicing). Values are kept in the store at once and flushed when the
// page closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

class Text;

class ReadingMenuScript : public Component {
  public:
    // Scene data: the value label of each row, by setting name.
    struct Row {
        std::string setting;
        SceneObject* label = nullptr;  // the setting's name
        SceneObject* value = nullptr;  // its value button
        Text* valueText = nullptr;
    };
    std::vector<Row> rows;

    void OnEnable() override;
    void OnDisable() override;

    // A row's value button: the setting's next value.
    void Step(const std::string& setting);
    // The page's back control.
    void Close();
    // Shows every row's value as stored, laid out for the current language's direction.
    void Refresh();
};

}  // namespace sb
