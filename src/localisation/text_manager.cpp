/*
 * Loads a PO-style catalogue into a shared key-to-text table and serves interface texts from it.
 * Init restores the stored language, while SetLanguage changes it during play; both go through
 * LoadLanguage, which parses the file, replaces the table, then records the language and swaps the
 * character names. When loading fails, they record the default catalogue's name and swap to its
 * names. GetText falls back to the key itself, so lookups work before a table exists.
 */
#include "localisation/text_manager.h"

#include <unordered_set>
#include <vector>

#include "host/host_bridge.h"
#include "localisation/tx_loc.h"
#include "menus/main_menu_script.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/storage/resources.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/animator.h"
#include "progress/progress.h"
#include "stage/ref_script.h"

namespace sb {

std::optional<std::unordered_map<std::string, std::string>> TextManager::textTable;
bool TextManager::setLng = false;

namespace {

// Registers a callback that returns both statics to their starting values; a new static in this
// class needs its own line here.
const bool registered = StaticState::Register([] {
    TextManager::textTable.reset();
    TextManager::setLng = false;
});

constexpr std::string_view kMsgid = "msgid \"";
constexpr std::string_view kMsgstr = "msgstr \"";

// A missing stage director is only logged, so the language change goes on without the name swap.
void swapNameset(const std::string& catalogue) {
    if (RefScript::Instance)
        RefScript::Instance->SwapNameset(catalogue);
    else
        Log::Write("TextManager: no stage director to swap the names to " + catalogue);
}

// Lines end at "\n", "\r" or "\r\n"; a terminator at the very end opens no further line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // Takes "\r\n" as one ending. In "a\r\nb" the "\r" at 1 closes "a", the "\n" at 2 is
        // skipped and "b" starts at 3; otherwise an empty line would appear between them and be
        // read as part of the entry.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The line after its prefix, without its last character (a whole UTF-8 code point, so a
// line that lacks its closing quote never leaves half a letter behind).
std::optional<std::string> quoted(const std::string& line, std::size_t prefix) {
    if (line.size() <= prefix) return std::nullopt;
    std::size_t end = line.size() - 1;
    while (end > prefix && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    return line.substr(prefix, end - prefix);
}

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TextManager::TextManager() {
    // The main menu and the language buttons reach these by name.
    OnMessage("Init", [](const std::string&) { Init(); });
    OnMessage("SetLanguage", [this](const std::string& lang) { SetLanguage(lang); });
}

// A stored language that no longer loads is replaced by the default name, so the next start does
// not try it again. No table is filled on the default path.
void TextManager::Init() {
    std::string used = Progress::UsedLanguage();
    if (!used.empty()) {
        if (LoadLanguage(used)) {
            setLng = true;
            return;
        }
        setLng = false;
    }
    Progress::SetUsedLanguage(kDefaultCatalogue);
    swapNameset(kDefaultCatalogue);
}

namespace {

// Translators' tools need a PO header entry and may write comments; neither is a text of
// the game. The header is the first entry when its key and its text are both empty.
std::vector<std::pair<std::size_t, std::string>> catalogueLines(const std::string& text) {
    std::vector<std::pair<std::size_t, std::string>> lines;
    std::vector<std::string> all = splitLines(text);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].empty() || all[i][0] != '#') lines.emplace_back(i + 1, std::move(all[i]));
    // Both lines must match exactly; a first entry with an empty key but some text on its msgstr
    // line is kept.
    if (lines.size() >= 2 && lines[0].second == "msgid \"\"" && lines[1].second == "msgstr \"\"") {
        std::size_t end = 2;
        while (end < lines.size() && !lines[end].second.empty()) ++end;
        // Removes the header and the blank line that ends it: with the blank at index 5, six lines
        // go. If no blank follows, end equals the size and min keeps the range inside the vector,
        // leaving nothing for the parser.
        lines.erase(lines.begin(),
                    lines.begin() + static_cast<long>(std::min(end + 1, lines.size())));
    }
    return lines;
}

}  // namespace

// Fills out only on success; on failure out is untouched and error says why.
bool TextManager::ParseCatalogue(const std::string& text,
                                 std::unordered_map<std::string, std::string>& out,
                                 std::string& error) {
    std::vector<std::string> lines;
    std::vector<std::size_t> numbers;
    for (auto& [number, line] : catalogueLines(text)) {
        numbers.push_back(number);
        lines.push_back(std::move(line));
    }
    if (lines.empty()) {
        error = "the catalogue is empty";
        return false;
    }
    // This also guarantees that currentKey is set before the continuation branches below
    // dereference it.
    if (!startsWith(lines[0], kMsgid)) {
        error = "line " + std::to_string(numbers[0]) + " is not a msgid line";
        return false;
    }
    std::unordered_map<std::string, std::string> table;
    std::unordered_set<std::string> keys;
    std::optional<std::string> currentKey, pendingKey, pendingText;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "line " + std::to_string(numbers[i]) + ": ";
        if (startsWith(line, kMsgid)) {
            std::optional<std::string> key = quoted(line, kMsgid.size());
            if (!key) {
                error = where + "msgid line with nothing after its quote";
                return false;
            }
            // Keys are tracked apart from the table because a key enters the table only once its
            // text is stored, later than its msgid line.
            if (!keys.insert(*key).second) {
                error = where + "the key \"" + *key + "\" appears twice";
                return false;
            }
            currentKey = pendingKey = key;
        } else if (startsWith(line, kMsgstr)) {
            pendingText = quoted(line, kMsgstr.size());
            if (!pendingText) {
                error = where + "msgstr line with nothing after its quote";
                return false;
            }
        } else if (pendingText && pendingKey) {
            // The line after a msgstr stores the pair and is itself dropped. For key "k" with text
            // "x" and then a blank line, the blank puts "x" under "k" and clears both pending
            // values.
            table[*pendingKey] = *pendingText;
            pendingKey.reset();
            pendingText.reset();
        } else if (pendingText) {
            *pendingText += "\n" + line;
            table[*currentKey] = *pendingText;
        } else {
            // A further line after the pair was stored replaces its text, and later ones are
            // appended. Continuing with "One" and "Two", the text under "k" goes from "x" to "One"
            // and then to "One\nTwo".
            table[*currentKey] = line;
            pendingText = line;
        }
    }
    out = std::move(table);
    return true;
}

// Returns true only when the catalogue is in use. A null name drops the table, after which GetText
// returns keys.
bool TextManager::LoadLanguage(const std::optional<std::string>& filename) {
    if (!filename) {
        Log::Write("chck1");
        textTable.reset();
        return false;
    }
    std::optional<std::string> text = Resources::Current()->LoadText(kFolder + *filename);
    if (!text) {
        Log::Write("chck2");
        return false;
    }
    if (!textTable) {
        Log::Write("chck3");
        textTable.emplace();
    }
    // Parsed aside first: a file the rules cannot load must not leave a half-filled table.
    std::unordered_map<std::string, std::string> table;
    std::string error;
    if (!ParseCatalogue(*text, table, error)) {
        Log::Write("TextManager: " + std::string(kFolder) + *filename +
                   " cannot be loaded: " + error);
        return false;
    }
    *textTable = std::move(table);
    // Recorded only after parsing succeeded, so a catalogue that failed to parse is not stored as
    // the chosen language here.
    Progress::SetUsedLanguage(*filename);
    swapNameset(*filename);
    Progress::Flush();
    return true;
}

void TextManager::fallBackToEnglish() {
    setLng = false;
    Progress::SetUsedLanguage(kDefaultCatalogue);
    swapNameset(kDefaultCatalogue);
}

void TextManager::SetLanguage(const std::string& lang) {
    SceneObject* panel =
        MainMenuScript::Instance ? MainMenuScript::Instance->settingsMenu : nullptr;
    const bool wasActive = panel && panel->activeSelf();
    if (panel) panel->SetActive(false);

    if (HostBridge::HostPresent()) {
        std::optional<std::string> old;
        // Read before LoadLanguage overwrites the stored name; old stays empty when no language
        // was ever stored.
        if (SettingsStore::Current().HasKey(std::string(Progress::Keys::UsedLanguage)))
            old = Progress::UsedLanguage();
        try {
            HostBridge::LogLanguageChange(old, lang);
        } catch (const HostError& e) {
            // A failed report to the host does not stop the language change.
            HostBridge::LogFailure("LogLanguageChange", e);
        }
    }

    if (LoadLanguage(lang))
        setLng = true;
    else
        fallBackToEnglish();

    if (panel) {
        // Restores the earlier state, so a panel that was closed stays closed.
        panel->SetActive(wasActive);
        if (auto* anim = panel->GetComponent<Animator>()) anim->Play("Empty", 0, 1.0f);
    }
    // Comes last, so labels are refreshed against the new table with the panel back in place.
    tx_LOC::RefreshEnabled();
}

std::string TextManager::GetText(const std::string& key) {
    if (textTable) {
        auto it = textTable->find(key);
        // An entry with an empty text counts as untranslated and shows its key, just like a key
        // that is absent.
        if (it != textTable->end() && !it->second.empty()) return it->second;
    }
    return key;
}

}  // namespace sb
