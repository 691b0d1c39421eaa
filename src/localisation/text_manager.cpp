/*
 * Loads one language's catalogue of interface texts into class-level tables and answers lookups
 * from them, giving back the key where no text is found. Init takes up the stored language and
 * SetLanguage changes it; both go through LoadLanguage, which has ParseCatalogue build a separate
 * Catalogue, puts the language's character names into it and only then replaces the tables.
 * ParseCatalogue works on what splitLines and catalogueLines leave, so comments and the header are
 * gone before the entries are read. The tables are shared by all callers, and a lookup made before
 * a successful load returns its key.
 */
#include "localisation/text_manager.h"

#include <cctype>
#include <unordered_set>
#include <vector>

#include "host/host_bridge.h"
#include "localisation/tx_loc.h"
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
std::unordered_map<std::string, std::vector<std::string>> TextManager::pluralTable;
PluralForms TextManager::pluralForms;

namespace {

// Puts the class-level fields back to their initial values; a new static field of TextManager
// needs its line here too, or it would outlive a reset.
const bool registered = StaticState::Register([] {
    TextManager::textTable.reset();
    TextManager::setLng = false;
    TextManager::pluralTable.clear();
    TextManager::pluralForms = PluralForms();
});

constexpr std::string_view kMsgid = "msgid \"";
constexpr std::string_view kMsgstr = "msgstr \"";
constexpr std::string_view kMsgidPlural = "msgid_plural \"";
constexpr std::string_view kMsgstrForm = "msgstr[";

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
        // The pair "\r\n" counts as one end: "a\r\nb" gives "a" and "b". Without the skip an empty
        // line would appear between them, and ParseCatalogue gives empty lines a meaning.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The line after its prefix, without its last character (a whole UTF-8 code point, so a
// line that lacks its closing quote never leaves half a letter behind).
std::optional<std::string> quoted(const std::string& line, std::size_t prefix) {
    // The line msgid "Play" has 12 bytes and a prefix of 7: end is 11, so bytes 7 to 10 are
    // returned. An empty pair of quotes gives an empty string, while a line that stops at its
    // opening quote gives nullopt.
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

void TextManager::Init() {
    std::string used = Progress::UsedLanguage();
    if (!used.empty()) {
        // On success LoadLanguage has already stored the language and swapped the names, so
        // nothing is left to do but set the flag.
        if (LoadLanguage(used)) {
            setLng = true;
            return;
        }
        setLng = false;
    }
    // Reached with no stored language or one that failed to load. No catalogue is read here, so
    // without an earlier load GetText answers with the keys themselves.
    Progress::SetUsedLanguage(kDefaultCatalogue);
    swapNameset(kDefaultCatalogue);
}

namespace {

// Translators' tools need a PO header entry and may write comments; neither is a text of
// the game. The header is the first entry when its key and its text are both empty; its
// quoted lines, joined, go to `header`.
std::vector<std::pair<std::size_t, std::string>> catalogueLines(const std::string& text,
                                                                std::string& header) {
    std::vector<std::pair<std::size_t, std::string>> lines;
    std::vector<std::string> all = splitLines(text);
    // Each kept line carries its number in the file, counted from 1 with the comments included, so
    // that ParseCatalogue's errors point at the right line. Any line starting with "#" is dropped,
    // even inside a text of several lines.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].empty() || all[i][0] != '#') lines.emplace_back(i + 1, std::move(all[i]));
    if (lines.size() >= 2 && lines[0].second == "msgid \"\"" && lines[1].second == "msgstr \"\"") {
        std::size_t end = 2;
        while (end < lines.size() && !lines[end].second.empty()) {
            const std::string& l = lines[end].second;
            if (l.size() >= 2 && l.front() == '"' && l.back() == '"')
                header += l.substr(1, l.size() - 2);
            ++end;
        }
        // Removes the header with the blank line that closes it: two opening lines and three
        // quoted ones make end 5, and six lines go. The min covers a file that ends inside its
        // header, where there is no blank line to remove.
        lines.erase(lines.begin(),
                    lines.begin() + static_cast<long>(std::min(end + 1, lines.size())));
    }
    return lines;
}

// "Plural-Forms: nplurals=...; plural=...;" out of the joined header, up to its "\n".
std::optional<std::string> pluralHeader(const std::string& header) {
    constexpr std::string_view kField = "Plural-Forms:";
    std::size_t at = header.find(kField);
    if (at == std::string::npos) return std::nullopt;
    at += kField.size();
    // The header lines are joined as written, without unescaping, so the end of the field is a
    // backslash followed by an "n", not a line break.
    std::size_t end = header.find("\\n", at);
    return header.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

bool TextManager::ParseCatalogue(const std::string& text,
                                 std::unordered_map<std::string, std::string>& out,
                                 std::string& error) {
    Catalogue c;
    if (!ParseCatalogue(text, c, error)) return false;
    out = std::move(c.texts);
    return true;
}

// Goes through the lines once, building local tables, and fills `out` only after the last check,
// so a false return leaves `out` as it was and the reason in `error`.
bool TextManager::ParseCatalogue(const std::string& text, Catalogue& out, std::string& error) {
    std::string header;
    std::vector<std::string> lines;
    std::vector<std::size_t> numbers;
    for (auto& [number, line] : catalogueLines(text, header)) {
        numbers.push_back(number);
        lines.push_back(std::move(line));
    }
    PluralForms forms;
    const std::optional<std::string> rule = pluralHeader(header);
    if (rule) {
        std::string why;
        std::optional<PluralForms> parsed = PluralForms::Parse(*rule, why);
        if (!parsed) {
            error = "the Plural-Forms header cannot be read: " + why;
            return false;
        }
        forms = std::move(*parsed);
    }
    if (lines.empty()) {
        error = "the catalogue is empty";
        return false;
    }
    // Guarantees that currentKey is set from the first pass of the loop on; the branches below
    // that dereference it without a test rely on this.
    if (!startsWith(lines[0], kMsgid)) {
        error = "line " + std::to_string(numbers[0]) + " is not a msgid line";
        return false;
    }
    std::unordered_map<std::string, std::string> table;
    std::unordered_map<std::string, std::vector<std::string>> plurals;
    std::unordered_map<std::string, std::size_t> pluralLine;
    std::unordered_set<std::string> keys;
    // currentKey names the entry being read until the next msgid. pendingKey is set only while
    // that entry's text has not been stored yet, and pendingText holds the text collected so far.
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
            if (!keys.insert(*key).second) {
                error = where + "the key \"" + *key + "\" appears twice";
                return false;
            }
            currentKey = pendingKey = key;
        } else if (startsWith(line, kMsgidPlural)) {
            if (!currentKey || plurals.count(*currentKey)) {
                error = where + "msgid_plural without a msgid before it";
                return false;
            }
            // Creates the empty list of forms that the msgstr[N] lines look for. The text of the
            // msgid_plural line itself is not kept.
            plurals[*currentKey];
            pluralLine[*currentKey] = numbers[i];
        } else if (startsWith(line, kMsgstrForm)) {
            const std::size_t close = line.find("] \"", kMsgstrForm.size());
            std::size_t form = 0;
            // One to three digits are accepted, which keeps the number at 999 or below. In
            // msgstr[12] "x" the bracket closes at 9, the loop makes 1 and then 12, and the text
            // starts at 9 + 3 = 12.
            bool digits = close != std::string::npos && close > kMsgstrForm.size() &&
                          close - kMsgstrForm.size() <= 3;
            for (std::size_t k = kMsgstrForm.size(); digits && k < close; ++k) {
                digits = std::isdigit(static_cast<unsigned char>(line[k])) != 0;
                if (digits) form = form * 10 + static_cast<std::size_t>(line[k] - '0');
            }
            std::optional<std::string> formText;
            if (digits) formText = quoted(line, close + 3);
            if (!formText) {
                error = where + "a msgstr[N] line that is not msgstr[N] \"TEXT\"";
                return false;
            }
            auto entry = currentKey ? plurals.find(*currentKey) : plurals.end();
            if (entry == plurals.end()) {
                error = where + "msgstr[" + std::to_string(form) + "] without msgid_plural";
                return false;
            }
            // The forms must come as 0, 1, 2 without gaps or repeats, because a form's place in
            // the list is later its index in GetText.
            if (form != entry->second.size()) {
                error = where + "msgstr[" + std::to_string(form) + "] out of order";
                return false;
            }
            entry->second.push_back(*formText);
            // Form 0 also serves as the entry's plain text, so GetText without a number finds
            // something for a counted key.
            if (form == 0) pendingText = formText;
        } else if (startsWith(line, kMsgstr)) {
            pendingText = quoted(line, kMsgstr.size());
            if (!pendingText) {
                error = where + "msgstr line with nothing after its quote";
                return false;
            }
        } else if (pendingText && pendingKey) {
            // The text of a msgstr line enters the table here, on the first following line that
            // starts no other part of an entry. That line, normally the blank one after the entry,
            // is itself dropped.
            table[*pendingKey] = *pendingText;
            pendingKey.reset();
            pendingText.reset();
        } else if (pendingText) {
            *pendingText += "\n" + line;
            table[*currentKey] = *pendingText;
        } else {
            // Lines after the one that stored the text replace it: the first becomes the whole
            // text, and later ones are joined to it with line breaks by the branch above.
            table[*currentKey] = line;
            pendingText = line;
        }
    }
    // Checked after the loop, when every list is complete. GetText indexes these lists with the
    // result of the catalogue's rule, so their length has to match the number of forms the rule
    // gives.
    for (const auto& [key, list] : plurals)
        if (list.size() != static_cast<std::size_t>(forms.count())) {
            error = "line " + std::to_string(pluralLine[key]) + ": \"" + key + "\" has " +
                    std::to_string(list.size()) + " plural forms, the catalogue's rule " +
                    std::to_string(forms.count());
            return false;
        }
    out.texts = std::move(table);
    out.plurals = std::move(plurals);
    out.forms = std::move(forms);
    out.hasPluralHeader = rule.has_value();
    return true;
}

namespace {

// The interface names the characters as the story of its language does: the default names
// written in a catalogue become the language's names, as chapter loading does for the
// story. Arabic texts carry their Arabic names already (the Arabic set is kept shaped for
// the stage, the catalogue is shaped when shown).
void putNamesIn(const std::string& catalogue, TextManager::Catalogue& c) {
    RefScript* stage = RefScript::Instance;
    // The language code is what follows the first underscore: "local_fr" gives "fr". A name
    // without an underscore leaves the texts unchanged.
    const std::size_t bar = catalogue.find('_');
    if (!stage || bar == std::string::npos) return;
    const NameSet* names = stage->NamesForCode(catalogue.substr(bar + 1));
    if (!names) return;
    auto from = stage->defaultNames.fields();
    auto to = names->fields();
    auto replace = [&](std::string& text) {
        // The names are replaced one after another, so each pass works on the result of those
        // before it. An empty name on either side is skipped.
        for (std::size_t i = 0; i < from.size(); ++i)
            if (!from[i]->empty() && *from[i] != *to[i] && !to[i]->empty())
                text = ReplaceAll(std::move(text), *from[i], *to[i]);
    };
    // Only the texts change, never the keys, so lookups by key go on working.
    for (auto& [key, text] : c.texts) replace(text);
    for (auto& [key, list] : c.plurals)
        for (std::string& text : list) replace(text);
}

}  // namespace

bool TextManager::LoadLanguage(const std::optional<std::string>& filename) {
    if (!filename) {
        Log::Write("chck1");
        textTable.reset();
        return false;
    }
    // From here on a failed load returns false without touching the texts already in use.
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
    Catalogue catalogue;
    std::string error;
    if (!ParseCatalogue(*text, catalogue, error)) {
        Log::Write("TextManager: " + std::string(kFolder) + *filename +
                   " cannot be loaded: " + error);
        return false;
    }
    // The choice is stored only once the file has been parsed, so a catalogue that cannot be
    // loaded is not remembered by this function.
    Progress::SetUsedLanguage(*filename);
    swapNameset(*filename);
    putNamesIn(*filename, catalogue);
    *textTable = std::move(catalogue.texts);
    // The lists and the rule are replaced together, since a form's index means something only
    // under the rule of its own catalogue.
    pluralTable = std::move(catalogue.plurals);
    pluralForms = std::move(catalogue.forms);
    Progress::Flush();
    return true;
}

void TextManager::fallBackToEnglish() {
    setLng = false;
    // With the default stored, the next Init tries that catalogue and not the one that has just
    // failed.
    Progress::SetUsedLanguage(kDefaultCatalogue);
    swapNameset(kDefaultCatalogue);
}

void TextManager::SetLanguage(const std::string& lang) {
    SceneObject* panel = settingsPanel;
    // Remembers whether the panel was showing, so that a panel hidden before the change stays
    // hidden after it.
    const bool wasActive = panel && panel->activeSelf();
    if (panel) panel->SetActive(false);

    if (HostBridge::HostPresent()) {
        std::optional<std::string> old;
        // Read before LoadLanguage overwrites the stored value. The key is tested first so that a
        // first choice is reported as having no old language.
        if (SettingsStore::Current().HasKey(std::string(Progress::Keys::UsedLanguage)))
            old = Progress::UsedLanguage();
        try {
            HostBridge::LogLanguageChange(old, lang);
        } catch (const HostError& e) {
            // A rejected report is only logged; the change of language goes on.
            HostBridge::LogFailure("LogLanguageChange", e);
        }
    }

    if (LoadLanguage(lang))
        setLng = true;
    else
        fallBackToEnglish();

    if (panel) {
        panel->SetActive(wasActive);
        if (auto* anim = panel->GetComponent<Animator>()) anim->Play("Empty", 0, 1.0f);
    }
    // Comes last, when the tables and names are settled.
    tx_LOC::RefreshEnabled();
}

std::string TextManager::FillNumber(std::string text, long n) {
    const std::string number = std::to_string(n);
    // The search goes on behind the number just written: with 12, "{0} of {0}" becomes "12 of
    // {0}", the next search starts at 2, and the result is "12 of 12".
    for (std::size_t at = text.find("{0}"); at != std::string::npos;
         at = text.find("{0}", at + number.size()))
        text.replace(at, 3, number);
    return text;
}

std::string TextManager::GetText(const std::string& key, long n) {
    // LoadLanguage without a file name drops textTable but leaves pluralTable filled, so this test
    // also keeps old plural forms from being shown.
    if (textTable) {
        auto it = pluralTable.find(key);
        if (it != pluralTable.end() && !it->second.empty()) {
            // Plural rules are written for numbers from 0 up; a negative count takes the
            // form of its size.
            const unsigned long size = static_cast<unsigned long>(n < 0 ? -n : n);
            const std::vector<std::string>& forms = it->second;
            const std::size_t form = static_cast<std::size_t>(pluralForms.FormFor(size));
            // A form that is out of range or empty gives way to form 0; if that is empty too, the
            // plain text is used below, and at last the key. The sign counts only for display: -2
            // picks the form for 2 and shows "-2".
            const std::string& text =
                form < forms.size() && !forms[form].empty() ? forms[form] : forms[0];
            if (!text.empty()) return FillNumber(text, n);
        }
    }
    return FillNumber(GetText(key), n);
}

std::string TextManager::GetText(const std::string& key) {
    if (textTable) {
        auto it = textTable->find(key);
        // An empty text counts as not translated, so the label shows its key and not a blank.
        if (it != textTable->end() && !it->second.empty()) return it->second;
    }
    return key;
}

}  // namespace sb
