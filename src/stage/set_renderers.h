// The three sprite renderers that wear a character's clothes. Dressing them in a costume
// is the one dressing operation of the game: the side characters' costume changes and the
// change room's outfits both go through SetNewClothes.
#pragma once

#include "stage/set_sprites.h"

namespace sb {

class SpriteRenderer;

struct SetRenderers {
    SpriteRenderer* bodyRend = nullptr;
    SpriteRenderer* armRRend = nullptr;
    SpriteRenderer* armLRend = nullptr;

    // Body first, then the right arm, then the left. A renderer the scene left unset is
    // skipped.
    void SetNewClothes(const SetSprites& clothes) const;
};

}  // namespace sb
