// The checks an author runs before shipping, beyond what keeps a chapter from playing: what
// the game ignores or shows as raw text, the house rules of writing a chapter, and whether
// every translation tells the English chapter with the same passages, links and prices.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "story/chapter_template.h"

namespace sb {

class JsonValue;
class Resources;

// How many pieces of markup of each kind the game ignores or shows as they stand.
struct IgnoredFeatures {
    int linksInText = 0;     // links inside the text: the player sees "[[...]]"
    int textAmongLinks = 0;  // words after the links, which are never shown
    int macros = 0;          // "<<...>>" and "(name: ...)"
    int variables = 0;       // "$name" and "_name"
    int htmlTags = 0;
    int setters = 0;  // the "][...]" of a link
    IgnoredFeatures& operator+=(const IgnoredFeatures& o);
    bool any() const;
    // "ignored or shown raw: 2 links inside the text, 1 macro"; empty when there is none.
    std::string Summary() const;
};

// One warning per passage and piece of markup, quoting it; `passages` is the "passages"
// list of a passage document. Passages the chapter plays in their story format (`played`,
// by name) show no markup: what of it is not supported is said when the chapter completes.
void CheckShownMarkup(const JsonValue& passages, std::vector<StoryProblem>& problems,
                      IgnoredFeatures& counts, const std::set<std::string>& played = {});

// The animation states of each story character, by upper-case name.
using CharacterStates = std::map<std::string, std::set<std::string>>;
CharacterStates LoadCharacterStates(Resources& content, const std::vector<std::string>& characters);
// Every emotion the parser can produce must have its talking and its idle state on every
// character.
void CheckCharacterEmotions(const CharacterStates& states, std::vector<StoryProblem>& problems);

// Character names in passage names, crowded scene changes, emotions no character shows, a
// paid option named like a saved-progress key, a passage named like the start but for case.
void CheckHouseRules(const ChapterTemplate& chapter, const std::vector<std::string>& characterNames,
                     const CharacterStates& states, std::vector<StoryProblem>& problems);

// Speakers the story has not named yet. A passage tagged STRANGER shows its speaker's tag
// as the stand-in; a passage tagged NAMED-<name> is where the story names that character.
// Errors: a character's name shown on a passage the story reaches before the passage that
// names them, or before a stand-in of theirs; a NAMED tag for a character nobody plays. A
// stand-in reached after the naming passage is a warning. `passages` is the "passages"
// list of the passage document the chapter was made from.
void CheckStandIns(const ChapterTemplate& chapter, const JsonValue& passages,
                   std::vector<StoryProblem>& problems);

// Compares a translation's passage document with the English one: passage names, tags,
// stage lines, link targets and prices. Each difference is an error naming the passage.
void CompareTranslation(const std::string& englishJson, const std::string& translationJson,
                        std::vector<StoryProblem>& problems);

}  // namespace sb
