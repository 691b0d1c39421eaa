// The stage director. It holds the character names of every language and the current
// name set that the stage recognises speakers and stage items by; Arabic mode follows
// the current set. (Locations, cast, camera and costumes join it on the stage.)
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"
#include "stage/name_set.h"

namespace sb {

class RefScript : public Component {
public:
    // Name sets, scene data (see LoadNameSets).
    NameSet defaultNames, arabicNames, englishNames, frenchNames, italianNames, turkishNames,
        rusianNames, germanNames, portugeseNames, spanishNames, polishNames;

    // Class-level state.
    static RefScript* Instance;
    static NameSet currNameset;  // unset until the first SwapNameset
    // Told the language icon number when the name set follows a language; the main menu
    // connects it to its settings panel.
    static std::function<void(int icon)> switchLanguageIcon;

    void Awake() override;
    void OnDestroy() override;

    // Follows a catalogue name ("local_" + language code).
    void SwapNameset(const std::string& lng);
    // With an empty name, every default name in text is replaced by its Arabic name; with
    // a character's name (any case), only that one.
    std::string ReplaceArabicNames(std::string text, std::string name) const;

    // The target name set of a two-letter code, as the importer's name replacement uses
    // it; null for a code outside the table.
    const NameSet* NamesForCode(const std::string& code) const;

    // Reads the name sets from scene data (a JSON document with one object per set:
    // "defaultNames", "arabicNames", "englishNames", ...). False, with log lines, when the
    // data is unusable; the sets read so far stay.
    bool LoadNameSets(const std::string& json);
};

// Plain, case-sensitive replacement of every occurrence, left to right.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace sb
