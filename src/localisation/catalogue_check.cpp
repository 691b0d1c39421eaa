#include "localisation/catalogue_check.h"

#include <cctype>
#include <map>

#include "localisation/text_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "progress/languages.h"
#include "stage/ref_script.h"

namespace sb {

namespace {

bool isAsciiLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
// A letter of any script: ASCII letters and every byte of a multi-byte UTF-8 character.
bool isWordByte(char c) {
    return isAsciiLetter(c) || (static_cast<unsigned char>(c) & 0x80) != 0;
}

// Where `name` begins a word of `text` (the byte before it is no letter), from `from`.
std::size_t wordStart(const std::string& text, const std::string& name, std::size_t from = 0) {
    for (std::size_t at = text.find(name, from); at != std::string::npos;
         at = text.find(name, at + 1))
        if (at == 0 || !isWordByte(text[at - 1])) return at;
    return std::string::npos;
}

// The word of `text` that holds position `at`.
std::string wordAt(const std::string& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && (isWordByte(text[end]) || text[end] == '\'')) ++end;
    return text.substr(at, end - at);
}

// A default name the catalogue of a language should not hold: the name as the story
// documents spell it, or a declined form of it ("Emmy", "Emmas") where the language's
// name is another. Empty when there is none.
std::string leftName(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty() || from == to) return "";
    if (std::size_t at = wordStart(text, from); at != std::string::npos) return wordAt(text, at);
    // Declined forms change a final vowel: "Emma" gives "Emmy" in Polish.
    const char last = static_cast<char>(std::tolower(static_cast<unsigned char>(from.back())));
    if (from.size() < 4 || std::string("aeiouy").find(last) == std::string::npos) return "";
    const std::string stem = from.substr(0, from.size() - 1);
    if (to.compare(0, stem.size(), stem) == 0) return "";  // the language's name shares it
    for (std::size_t at = wordStart(text, stem); at != std::string::npos;
         at = wordStart(text, stem, at + 1))
        if (at + stem.size() < text.size() && isAsciiLetter(text[at + stem.size()]))
            return wordAt(text, at);
    return "";
}

}  // namespace

bool SaysACount(const std::string& text) {
    if (text.find("{0}") != std::string::npos) return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
        std::size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        std::size_t k = j;
        while (k < text.size() && text[k] == ' ') ++k;
        if (k > j && k < text.size() && isWordByte(text[k])) return true;
        i = j;
    }
    return false;
}

std::vector<CatalogueProblem> CheckCatalogues(Resources& content) {
    std::vector<CatalogueProblem> problems;
    auto add = [&](const std::string& catalogue, const std::string& key, std::string message,
                   bool error = true) {
        problems.push_back({catalogue, {key, std::move(message), error}});
    };
    std::map<std::string, TextManager::Catalogue> catalogues;
    for (const Language& language : kLanguages) {
        const std::string path =
            std::string(TextManager::kFolder) + std::string(language.catalogue);
        std::optional<std::string> text = content.LoadText(path);
        if (!text) {
            add(path, "", "the catalogue is missing");
            continue;
        }
        TextManager::Catalogue c;
        std::string error;
        if (!TextManager::ParseCatalogue(*text, c, error)) {
            add(path, "", "the game cannot load it: " + error);
            continue;
        }
        if (!c.hasPluralHeader)
            add(path, "",
                "no Plural-Forms header: the texts that say a number cannot take "
                "the language's forms");
        catalogues.emplace(std::string(language.code), std::move(c));
    }

    // A text says a number in English, so it says one in every language: each catalogue
    // gives it its plural forms.
    auto english = catalogues.find("en");
    if (english != catalogues.end())
        for (const auto& [key, text] : english->second.texts) {
            const bool counts = english->second.plurals.count(key) || SaysACount(text);
            if (!counts) continue;
            for (const auto& [code, c] : catalogues)
                if (!c.plurals.count(key) && c.texts.count(key))
                    add(std::string(TextManager::kFolder) + "local_" + code, key,
                        "the text says a number but has no plural forms (msgid_plural and "
                        "msgstr[N])");
        }

    // Names: the story documents' spellings left where the language has names of its own.
    std::optional<std::string> sets = content.LoadText("scene/name_sets.json");
    if (!sets) return problems;
    Engine engine;
    auto* stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
    // Sets that do not load are reported by the stage's own check; the others are used.
    stage->LoadNameSets(*sets);
    if (stage->defaultNames.Emma.empty()) return problems;
    for (const auto& [code, c] : catalogues) {
        const NameSet* names = code == "ar" ? &stage->arabicNames : stage->NamesForCode(code);
        if (!names || names->Emma.empty()) continue;
        const std::string path = std::string(TextManager::kFolder) + "local_" + code;
        auto from = stage->defaultNames.fields();
        auto to = names->fields();
        auto look = [&](const std::string& key, const std::string& text) {
            for (std::size_t i = 0; i < from.size(); ++i) {
                const std::string word = leftName(text, *from[i], *to[i]);
                if (!word.empty())
                    add(path, key,
                        "\"" + word + "\" names " + *from[i] + ", who is " + *to[i] +
                            " in this language: write the language's name, in the form the "
                            "sentence needs");
            }
        };
        for (const auto& [key, text] : c.texts) look(key, text);
        for (const auto& [key, list] : c.plurals)
            for (std::size_t f = 1; f < list.size(); ++f) look(key, list[f]);
    }
    return problems;
}

}  // namespace sb
