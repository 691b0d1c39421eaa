// A picture as the scene knows it: the resource path it came from and its size in pixels.
// The frontend turns the path into a texture; the game only passes sprites around.
#pragma once

#include <memory>
#include <string>

namespace sb {

struct Sprite {
    std::string path;  // resource path, relative to the content root
    int width = 0;
    int height = 0;
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace sb
