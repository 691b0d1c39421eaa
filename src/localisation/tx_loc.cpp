#include "localisation/tx_loc.h"

#include <algorithm>
#include <exception>

#include "localisation/text_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/ui.h"
#include "story/passag_script.h"

namespace sb {

std::vector<tx_LOC*>& tx_LOC::enabled() {
    static std::vector<tx_LOC*> labels;
    return labels;
}

// Objects torn down with their engine may skip OnDisable; none may stay in the list.
tx_LOC::~tx_LOC() {
    forget();
}

void tx_LOC::OnEnable() {
    enabled().push_back(this);
    Refresh();
}

void tx_LOC::OnDisable() {
    forget();
}
void tx_LOC::OnDestroy() {
    forget();
}

void tx_LOC::forget() {
    auto& v = enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void tx_LOC::Refresh() {
    if (!TextManager::setLng) return;
    try {
        Text* label = gameObject()->GetComponent<Text>();
        if (!label) {
            Log::Write("tx_LOC: " + gameObject()->name() + " has no text to translate");
            return;
        }
        ShowTranslated(*label,
                       count ? TextManager::GetText(STRING, *count) : TextManager::GetText(STRING));
    } catch (const std::exception& e) {
        Log::Write(std::string("tx_LOC: ") + e.what());
    }
}

void tx_LOC::ShowTranslated(Text& label, std::string text) {
    if (PassagScript::isArabic) {
        // Vowel marks dropped and Indic digits, as the story text shows them.
        label.SetText(ArabicFixer::Fix(text, false, true));
        label.lineSpacing = -1.0f;
        label.displayOrderRtl = true;
    } else {
        label.SetText(std::move(text));
        label.lineSpacing = 1.0f;
        label.displayOrderRtl = false;
    }
}

void tx_LOC::RefreshEnabled() {
    // A copy: refreshing never enables or disables a label, but stay safe if it did.
    std::vector<tx_LOC*> labels = enabled();
    for (tx_LOC* label : labels) label->Refresh();
}

}  // namespace sb
