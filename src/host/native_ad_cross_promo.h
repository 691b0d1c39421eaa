// One promoted app of our own, shown in an ad slot when the host has no native ad.
#pragma once

#include <string>

#include "platform/ui/sprite.h"

namespace sb {

struct CrossPromo {
    std::string name;     // the slot's headline
    SpriteRef icon;       // the slot's picture
    std::string package;  // the app's store package, passed to the host's "OpenStore"
};

}  // namespace sb
