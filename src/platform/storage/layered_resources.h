// Resources from several loaders in turn: the first that has a path answers. The game
// reads what the build generates (chapter templates) over the content folder. The layer that
// answered a path is remembered, so a path is looked for in the layers once.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/storage/resources.h"

namespace sb {

class LayeredResources : public Resources {
public:
    explicit LayeredResources(std::vector<Resources*> layers) : layers_(std::move(layers)) {}

    std::optional<std::string> LoadText(std::string_view path) override;
    SpriteRef LoadSprite(std::string_view path) override;
    bool Exists(std::string_view path) override;
    std::string ResolveFile(std::string_view path) override;

private:
    Resources* layerWith(std::string_view path);
    std::vector<Resources*> layers_;
    std::map<std::string, Resources*, std::less<>> holder_;
};

}  // namespace sb
