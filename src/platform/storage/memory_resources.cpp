/*
 * Serves texts and sprites from two maps filled by AddText and AddSprite, whose keys are the full
 * names, extension included if there is one. Loads try the path with each extension in turn, and
 * the first key that matches wins. Adding a path again replaces what it held.
 */
#include "platform/storage/memory_resources.h"

#include <memory>

#include "platform/core/log.h"

namespace sb {

void MemoryResources::AddText(std::string path, std::string text) {
    texts_[std::move(path)] = std::move(text);
}

void MemoryResources::AddSprite(std::string path, int width, int height) {
    // The sprite takes its copy of path here, before the next line moves path into the map key.
    auto sprite = std::make_shared<Sprite>(Sprite{path, width, height});
    sprites_[std::move(path)] = std::move(sprite);
}

std::optional<std::string> MemoryResources::LoadText(std::string_view path) {
    if (!CheckPath(path)) return std::nullopt;
    for (const char* ext : kTextExtensions) {
        auto it = texts_.find(std::string(path) + ext);
        if (it != texts_.end()) return it->second;
    }
    Log::Write("Resources: missing resource: " + std::string(path));
    return std::nullopt;
}

SpriteRef MemoryResources::LoadSprite(std::string_view path) {
    if (!CheckPath(path)) return nullptr;
    for (const char* ext : kPictureExtensions) {
        auto it = sprites_.find(std::string(path) + ext);
        if (it == sprites_.end()) continue;
        // A sprite added as a.png and asked for as a comes back as a new object at each call, so
        // its pointer cannot serve as an identity.
        if (it->second->path == path) return it->second;
        // Found under an extension: the sprite names the path it was asked by.
        return std::make_shared<Sprite>(
            Sprite{std::string(path), it->second->width, it->second->height});
    }
    Log::Write("Resources: missing resource: " + std::string(path));
    return nullptr;
}

bool MemoryResources::Exists(std::string_view path) {
    if (!CheckPath(path)) return false;
    for (const char* ext : kTextExtensions) {
        if (texts_.count(std::string(path) + ext)) return true;
    }
    for (const char* ext : kPictureExtensions) {
        if (sprites_.count(std::string(path) + ext)) return true;
    }
    return false;
}

std::string MemoryResources::ResolveFile(std::string_view path) {
    // CheckPath logs a refusal itself, so either way one line is written.
    if (CheckPath(path)) Log::Write("Resources: missing resource: " + std::string(path));
    return {};
}

}  // namespace sb
