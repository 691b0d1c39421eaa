// One costume: the three pictures of a character's clothes, the body and the two arms.
// Copied by value; an empty picture dresses its renderer in nothing.
#pragma once

#include "platform/ui/sprite.h"

namespace sb {

struct SetSprites {
    SpriteRef bodySprite;
    SpriteRef armRSprite;
    SpriteRef armLSprite;
};

}  // namespace sb
