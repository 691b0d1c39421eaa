// Moving on from a passage node: the three option slots, the price of a paid option, and
// the end of the chapter.
#include <cctype>
#include <optional>
#include <string>

#include "menus/main_menu_script.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/browser.h"
#include "platform/storage/settings_store.h"
#include "platform/text/unicode.h"
#include "platform/ui/ui.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"
#include "story/passag_script.h"

namespace sb {
namespace {

// Arabic-Indic digits (U+0660 to U+0669, as the Arabic story shows numbers) as ASCII ones.
std::string westernDigits(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xD9 && next >= 0xA0 && next <= 0xA9) {
            out += static_cast<char>('0' + (next - 0xA0));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A price as the tag shows it: a whole number of gems, in either kind of digits, white
// space and a plus sign allowed.
std::optional<long> parsePrice(const std::string& text) {
    std::string t = Unicode::Trim(westernDigits(text));
    std::size_t i = 0;
    // A minus sign is no price: a negative one would pay the player for the option.
    if (i < t.size() && t[i] == '+') ++i;
    if (i == t.size() || t.size() > 10) return std::nullopt;
    for (std::size_t j = i; j < t.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(t[j]))) return std::nullopt;
    return std::stol(t);
}

}  // namespace

bool PassagScript::EndsChapter() const {
    if (endsChapter) return true;
    const std::string up = Unicode::ToUpper(gameObject()->name());
    return up == "CHAPTEREND" || up == "CHAPTEREND1";
}

SceneObject* PassagScript::PriceTagOf(const Text& label) {
    SceneObject* button = label.gameObject() ? label.gameObject()->parent() : nullptr;
    if (!button || button->childCount() < 2) return nullptr;
    SceneObject* tag = button->GetChild(1);
    return tag->pendingDestroy() ? nullptr : tag;
}

bool PassagScript::PaidCheck(int slot) {
    Text* label = options[static_cast<std::size_t>(slot)];
    SceneObject* tag = label ? PriceTagOf(*label) : nullptr;
    if (!tag) return true;
    Text* priceText = tag->GetChild(0) ? tag->GetChild(0)->GetComponent<Text>() : nullptr;
    std::optional<long> price = priceText ? parsePrice(priceText->text()) : std::nullopt;
    if (!price) {
        // A tag that names no whole number of gems costs nothing, rather than blocking
        // the story.
        Log::Write("Price tag of '" + label->text() + "' is not a number: treated as free");
        return true;
    }
    if (MainMenuScript::totalGems < *price) {
        if (MainMenuScript::Instance)
            MainMenuScript::Instance->ShowShopPanelShortOf(
                static_cast<int>(*price - MainMenuScript::totalGems));
        return false;
    }
    // The label's mark is what earlier saves hold; the slot's mark survives a change of
    // language, whose label is another text.

    GroupedWrites purchase;
    Progress::SetOptionBought(label->text());
    Progress::SetOptionBought(ChapterControl::currentChapterID, gameObject()->name(), slot);
    if (MainMenuScript::Instance)
        MainMenuScript::Instance->RefreshGemDisplay(static_cast<int>(*price));
    return true;
}

bool PassagScript::MoveTo(std::size_t index) {
    SceneObject* next = index < linkRefs.size() ? linkRefs[index] : nullptr;
    if (!next) {
        Log::Write("Passage " + gameObject()->name() + " has no link " + std::to_string(index));
        return false;
    }
    next->SetActive(true);
    gameObject()->SetActive(false);
    return true;
}

void PassagScript::OpenWebLink(std::size_t slot) {
    const std::string url = slot < webAddresses.size() ? webAddresses[slot] : "";
    if (!Browser::IsOpenable(url)) {
        Log::Warn("Passage " + gameObject()->name() + ": option " + std::to_string(slot + 1) +
                  " opens no web address the browser may open");
        return;
    }
    if (AudioManager::Instance) AudioManager::Instance->PlayClickSound();
    Browser::Current()->OpenURL(url);
}

void PassagScript::SelectOption0() {
    if (MainMenuScript::showingAd) return;
    // A branch's first option may open a web address; a plain passage's web links have
    // buttons of their own, and its tap moves on.
    if (optionsHolder && !webAddresses.empty() && !webAddresses[0].empty()) return OpenWebLink(0);
    if (options[0] && !PaidCheck(0)) return;
    if (!EndsChapter()) {
        if (AudioManager::Instance) AudioManager::Instance->PlayTextClickSound();
        MoveTo(0);
        return;
    }
    const int c = ChapterControl::currentChapterID;
    const int n = c + 1;
    MainMenuScript* menu = MainMenuScript::Instance;
    {
        // The chapter's gem is saved with the unlock that marks it paid, so a replay after
        // an abrupt end can neither pay it twice nor lose it.
        GroupedWrites chapterEnd;
        if (SettingsStore::Current().GetInt(Progress::ChapterKey("chapterUnlocked", n)) == 0 &&
            menu)
            menu->ShowChapterDoneMenu();
        Progress::SetChapterUnlocked(n);
        Progress::SetLastPlayedPassage(c, "Start");
        if (menu) menu->SetChapterUnlockTime(n);
        Progress::Flush();
    }
    if (menu) menu->GoHome();
    if (RefScript::Instance) RefScript::Instance->DeactivateAll();
}

void PassagScript::SelectOption(int slot) {
    const std::size_t at = static_cast<std::size_t>(slot);
    if (slot < 0 || at >= options.size() || !options[at]) {
        Log::Write("Passage " + gameObject()->name() + " has no option " + std::to_string(slot));
        return;
    }
    if (at < webAddresses.size() && !webAddresses[at].empty()) return OpenWebLink(at);
    if (!PaidCheck(slot)) return;
    if (MoveTo(static_cast<std::size_t>(slot)) && AudioManager::Instance)
        AudioManager::Instance->PlayClickSound();
}

void PassagScript::SelectOption1() {
    SelectOption(1);
}
void PassagScript::SelectOption2() {
    SelectOption(2);
}

}  // namespace sb
