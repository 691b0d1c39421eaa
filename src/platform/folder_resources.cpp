/*
 * Maps resource paths to files under one content root and loads them as text or pictures. The
 * loaders, Exists and ResolveFile share find, which tries a list of extensions in order and
 * resolves symbolic links before checking that the file lies below the root. Text is read again on
 * each call, while sprites are cached by path and shared.
 */
#include "platform/folder_resources.h"

#include <SDL_image.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace sb {
namespace {

void logMissing(std::string_view path) {
    Log::Write("Resources: missing resource: " + std::string(path));
}

}  // namespace

FolderResources::FolderResources(fs::path root) {
    std::error_code ec;
    root_ = fs::canonical(root, ec);
    if (ec) {
        Log::Write("Resources: content root not found: " + root.string());
        root_ = fs::path(root).lexically_normal();
    }
}

bool FolderResources::insideRoot(const fs::path& file) const {
    auto r = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    return r.first == root_.end();
}

fs::path FolderResources::find(std::string_view path, const char* const* extensions,
                               std::size_t count, bool logIfMissing) {
    if (!CheckPath(path)) return {};
    for (std::size_t i = 0; i < count; ++i) {
        fs::path candidate = root_ / (std::string(path) + extensions[i]);
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        fs::path real = fs::canonical(candidate, ec);
        if (ec) continue;
        if (!insideRoot(real)) {
            Log::Write("Resources: refused path outside the content root: " + std::string(path) +
                       extensions[i]);
            // A refused file ends the search; later extensions are not tried.
            return {};
        }
        return real;
    }
    if (logIfMissing) logMissing(path);
    return {};
}

std::optional<std::string> FolderResources::LoadText(std::string_view path) {
    fs::path file = find(path, kTextExtensions, std::size(kTextExtensions));
    if (file.empty()) return std::nullopt;
    auto text = Files::ReadFile(file.string());
    if (!text) Log::Write("Resources: cannot read " + std::string(path));
    return text;
}

SpriteRef FolderResources::LoadSprite(std::string_view path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    fs::path file = find(path, kPictureExtensions, std::size(kPictureExtensions));
    // Failures are not cached, so a picture added later can still load.
    if (file.empty()) return nullptr;
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        Log::Write("Resources: unreadable picture " + std::string(path) + ": " + IMG_GetError());
        return nullptr;
    }
    // Only the path and pixel size are kept, so the surface can be freed straight away.
    auto sprite = std::make_shared<Sprite>(Sprite{std::string(path), surface->w, surface->h});
    SDL_FreeSurface(surface);
    sprites_.emplace(std::string(path), sprite);
    return sprite;
}

bool FolderResources::Exists(std::string_view path) {
    static constexpr const char* all[] = {"", ".txt", ".json", ".png", ".svg"};
    return !find(path, all, std::size(all), false).empty();
}

// Order decides between files sharing a name: with a.png and a.txt present, "a" gives a.png.
// Nothing found gives an empty string.
std::string FolderResources::ResolveFile(std::string_view path) {
    static constexpr const char* all[] = {"", ".png", ".svg", ".txt", ".json"};
    fs::path file = find(path, all, std::size(all));
    return file.string();
}

}  // namespace sb
