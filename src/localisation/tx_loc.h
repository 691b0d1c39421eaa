// The localised label: each time its object is enabled, the label shows its catalogue key
// translated, shaped right to left and stacked bottom-up in Arabic mode.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

class Text;

class tx_LOC : public Component {
  public:
    // The catalogue key, scene data.
    std::string STRING;
    // The number the text says, for a text with plural forms ("Watch for {0} gem").
    std::optional<long> count;

    ~tx_LOC() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Translates the label now (what enabling does).
    void Refresh();
    // Refreshes every label that is enabled now, so a language change reaches the whole
    // screen and not only the settings panel.
    static void RefreshEnabled();
    // Shows an interface text already translated (one filled in at run time) as the
    // localised labels show theirs: shaped and right to left in Arabic mode.
    static void ShowTranslated(Text& label, std::string text);

  private:
    static std::vector<tx_LOC*>& enabled();
    void forget();
};

}  // namespace sb
