// What `check` finds in the interface catalogues: a file the game cannot load, a missing
// plural rule, a text that says a number without plural forms, and a character's name
// left as the story documents spell it where the language's name set has another.
#pragma once

#include <string>
#include <vector>

#include "story/chapter_template.h"

namespace sb {

class Resources;

struct CatalogueProblem {
    std::string catalogue;  // "Languages/local_fr"
    StoryProblem problem;   // its passage field holds the key
};

// Checks the ten catalogues under "Languages/" against the name sets of
// "scene/name_sets.json".
std::vector<CatalogueProblem> CheckCatalogues(Resources& content);

// True when the text says how many of something there are: a "{0}" filled in, or a number
// followed by a word ("2 hours", "+100 gems"), not a number that names ("Chapter 3").
bool SaysACount(const std::string& text);

}  // namespace sb
