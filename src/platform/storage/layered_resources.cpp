/*
 * Passes each request to the first layer whose Exists accepts the path, with layerWith making and
 * remembering that choice. The layers are held as plain pointers and never deleted here, so they
 * must outlive this object.
 */
#include "platform/storage/layered_resources.h"

#include "platform/core/log.h"

namespace sb {

Resources* LayeredResources::layerWith(std::string_view path) {
    if (auto it = holder_.find(path); it != holder_.end()) return it->second;
    // Order is priority, and null layers are skipped. A miss is not remembered, so the layers are
    // asked again next time.
    for (Resources* r : layers_)
        if (r && r->Exists(path)) {
            holder_.emplace(std::string(path), r);
            return r;
        }
    return nullptr;
}

std::optional<std::string> LayeredResources::LoadText(std::string_view path) {
    // Checked before any layer is asked, so a refused path is not also logged as missing.
    if (!CheckPath(path)) return std::nullopt;
    if (Resources* r = layerWith(path)) return r->LoadText(path);
    Log::Write("Resources: missing resource: " + std::string(path));
    return std::nullopt;
}

SpriteRef LayeredResources::LoadSprite(std::string_view path) {
    if (!CheckPath(path)) return nullptr;
    if (Resources* r = layerWith(path)) return r->LoadSprite(path);
    Log::Write("Resources: missing resource: " + std::string(path));
    return nullptr;
}

bool LayeredResources::Exists(std::string_view path) { return layerWith(path) != nullptr; }

std::string LayeredResources::ResolveFile(std::string_view path) {
    if (Resources* r = layerWith(path)) return r->ResolveFile(path);
    return "";
}

}  // namespace sb
