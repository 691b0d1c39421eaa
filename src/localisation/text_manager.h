// The interface text table: one catalogue of the chosen language, loaded from
// "Languages/local_<code>", answering lookups by key. Choosing a language stores it, swaps
// the character names and re-labels what is on screen.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/text/plural_forms.h"

namespace sb {

class TextManager : public Component {
  public:
    static constexpr const char* kDefaultCatalogue = "local_en";
    static constexpr const char* kFolder = "Languages/";

    // The settings panel, hidden while a language is being changed; the scene fills it.
    SceneObject* settingsPanel = nullptr;

    // Absent before the first load; each load empties and refills it.
    static std::optional<std::unordered_map<std::string, std::string>> textTable;
    // A catalogue has been loaded and labels are to be translated.
    static bool setLng;
    // The texts that say a number, each with its forms in the order of the catalogue's
    // plural rule (msgstr[0], msgstr[1], ...), and that rule.
    static std::unordered_map<std::string, std::vector<std::string>> pluralTable;
    static PluralForms pluralForms;

    // What one catalogue file holds.
    struct Catalogue {
        std::unordered_map<std::string, std::string> texts;  // a plural entry: its msgstr[0]
        std::unordered_map<std::string, std::vector<std::string>> plurals;
        PluralForms forms;
        bool hasPluralHeader = false;
    };

    TextManager();

    // Loads the stored language, or falls back to English with the designed texts.
    static void Init();
    // Loads the catalogue `filename` ("local_fr"); false when it is missing or malformed,
    // in which case the table, the stored language and the names are left as they were.
    static bool LoadLanguage(const std::optional<std::string>& filename);
    // Bound to the language buttons; each passes one catalogue name.
    void SetLanguage(const std::string& lang);
    // The translation, or the key itself when the table lacks it or holds the empty text.
    static std::string GetText(const std::string& key);
    // The text for the number `n`: a plural entry's form for `n` by the catalogue's rule,
    // or the plain text of `key`; every "{0}" in it becomes `n`.
    static std::string GetText(const std::string& key, long n);
    // An absent key gives an absent result.
    static std::optional<std::string> GetText(std::nullopt_t) { return std::nullopt; }

    // Reads a catalogue under the catalogue rules. False, with `error` saying why, for a
    // file those rules cannot load; `out` is then untouched.
    static bool ParseCatalogue(const std::string& text,
                               std::unordered_map<std::string, std::string>& out,
                               std::string& error);
    // The same with the plural entries (msgid_plural, msgstr[N]) and the Plural-Forms header.
    static bool ParseCatalogue(const std::string& text, Catalogue& out, std::string& error);
    // Every "{0}" of `text` replaced by `n`.
    static std::string FillNumber(std::string text, long n);

  private:
    static void fallBackToEnglish();
};

}  // namespace sb
