// One eye style of the main character, as the change room offers them: the pictures of
// the left and the right eye. Copied by value.
#pragma once

#include "platform/ui/sprite.h"

namespace sb {

struct EyesSprites {
    SpriteRef eyeL;
    SpriteRef eyeR;
};

}  // namespace sb
