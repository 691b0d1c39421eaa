// The ten languages the game speaks, in one table: the code of their story documents and
// templates, the catalogue name that "UsedLanguage" stores, the name set of the characters,
// the language's own name, whether it reads right to left, and its row in the settings
// panel's list (also the index of its flag). Every place that lists the languages reads it.
#pragma once

#include <array>
#include <string_view>

namespace sb {

struct Language {
    std::string_view code;       // "en"
    std::string_view catalogue;  // "local_en"
    // The characters' names: a key of the name sets. Arabic plays the story's own names and
    // puts the Arabic ones in as it shows them.
    std::string_view nameSet;
    std::string_view name;  // in the language itself
    bool rightToLeft;
    int listRow;  // its row in the settings panel's list, from 0
};

inline constexpr std::array<Language, 10> kLanguages{{
    {"en", "local_en", "englishNames", "English", false, 0},
    {"it", "local_it", "italianNames", "Italiano", false, 4},
    {"fr", "local_fr", "frenchNames", "Français", false, 2},
    {"tr", "local_tr", "turkishNames", "Türkçe", false, 5},
    {"ru", "local_ru", "rusianNames", "Русский", false, 1},
    {"de", "local_de", "germanNames", "Deutsch", false, 3},
    {"pt", "local_pt", "portugeseNames", "Português", false, 8},
    {"es", "local_es", "spanishNames", "Español", false, 7},
    {"pl", "local_pl", "polishNames", "Polski", false, 9},
    {"ar", "local_ar", "defaultNames", "العربية", true, 6},
}};

// The language of a code ("ar") or of a catalogue name ("local_ar"); null for neither.
inline const Language* FindLanguage(std::string_view codeOrCatalogue) {
    for (const Language& l : kLanguages)
        if (l.code == codeOrCatalogue || l.catalogue == codeOrCatalogue) return &l;
    return nullptr;
}

// True for a language that reads right to left.
inline bool RightToLeft(std::string_view codeOrCatalogue) {
    const Language* language = FindLanguage(codeOrCatalogue);
    return language && language->rightToLeft;
}

}  // namespace sb
