// Builds a story character's scene object from its content folder "characters/<Name>/":
// one child per part with a sprite renderer standing on its feet, drawn in the parts'
// order; the animator's states from character.json; the costumes as the character's
// default and ball clothes, the default one put on; groups of styles (Emma's hair and
// lips) as one object per style under "<group>_styles", the first one shown.
#pragma once

#include <string>

namespace sb {

class SceneObject;

struct CharacterLoadOptions {
    // Sorting order of the first (backmost) part; later parts count up from it.
    int sortingOrder = 10;
};

// The character comes out inactive, with a CharacterScript, under `parent`. Missing or
// broken data is logged naming the character and the file; what could be read is kept,
// and the character stays usable (an unreadable animator leaves it without one, so it
// ignores talking).
SceneObject* LoadCharacter(SceneObject& parent, const std::string& name,
                           const CharacterLoadOptions& options = {});

}  // namespace sb
