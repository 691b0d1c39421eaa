/*
 * Turns a relative name into a real file under one root folder, and reads texts and picture sizes
 * from it. Lookups go through find, which checks the path, tries the extensions in order through
 * probe, and tests the hit with insideRoot. probe remembers its answers, misses included, so a
 * file that appears after its name was first asked for is not seen. LoadSprite keeps a second
 * cache, of finished sprites by the path asked for.
 */
#include "platform/storage/folder_resources.h"

#include <cstdlib>

#include <cctype>

#include <fstream>

#include <SDL_image.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <system_error>

#include "platform/core/log.h"
#include "platform/storage/files.h"

namespace fs = std::filesystem;

namespace sb {
namespace {

void logMissing(std::string_view path) {
    Log::Write("Resources: missing resource: " + std::string(path));
}

}  // namespace

FolderResources::FolderResources(fs::path root) {
    std::error_code ec;
    // canonical needs an existing folder and resolves its links. insideRoot depends on this,
    // because the files it compares come from probe in canonical form.
    root_ = fs::canonical(root, ec);
    if (ec) {
        Log::Write("Resources: content root not found: " + root.string());
        root_ = fs::path(root).lexically_normal();
    }
}

bool FolderResources::insideRoot(const fs::path& file) const {
    // Compares whole path parts, not characters: with the root /data/game, /data/game/a.png
    // passes, while /data/game2/a.png differs at game2 and fails.
    auto r = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    return r.first == root_.end();
}

const fs::path& FolderResources::probe(const std::string& relative) {
    // The returned reference points into a std::map, which keeps its entries in place while others
    // are added.
    if (auto it = probed_.find(relative); it != probed_.end()) return it->second;
    fs::path found;
    const fs::path candidate = root_ / relative;
    // Folders are resolved once each: a file in a folder this root does not have costs
    // nothing more, and a plain file is where its folder really is.
    const std::string folder = candidate.parent_path().string();
    auto dir = realFolders_.find(folder);
    if (dir == realFolders_.end()) {
        std::error_code ec;
        fs::path real = fs::canonical(candidate.parent_path(), ec);
        // A folder that cannot be resolved is stored as an empty path, so later names in it skip
        // the disk.
        dir = realFolders_.emplace(folder, ec ? fs::path() : real).first;
    }
    if (!dir->second.empty()) {
        std::error_code ec;
        // symlink_status looks at the name itself without following it, so only a real link pays
        // for a canonical call of its own.
        const fs::file_status link = fs::symlink_status(candidate, ec);
        if (!ec && fs::is_symlink(link)) {
            if (fs::is_regular_file(candidate, ec)) {
                fs::path real = fs::canonical(candidate, ec);
                if (!ec) found = real;
            }
        } else if (!ec && fs::is_regular_file(link)) {
            found = dir->second / candidate.filename();
        }
    }
    return probed_.emplace(relative, std::move(found)).first->second;
}

fs::path FolderResources::find(std::string_view path, const char* const* extensions,
                               std::size_t count, bool logIfMissing) {
    if (!CheckPath(path)) return {};
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path& real = probe(std::string(path) + extensions[i]);
        if (real.empty()) continue;
        // A file outside the root ends the search with an empty result; the remaining extensions
        // are not tried.
        if (!insideRoot(real)) {
            Log::Write("Resources: refused path outside the content root: " + std::string(path) +
                       extensions[i]);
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

namespace {

// A picture's size from its header, without decoding it: the width and height of a PNG's
// first chunk, or the width and height attributes of an SVG's root element. Zero when the
// header does not say; the picture is then decoded to measure it.
std::pair<int, int> headerSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    // The signature takes 8 bytes, the chunk length 4 and its type 4; width follows at 16 and
    // height at 20, so 24 bytes are needed.
    if (head.size() >= 24 && head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
        head.compare(12, 4, "IHDR") == 0) {
        // Big-endian: the bytes 00 00 02 80 give 2 * 256 + 128 = 640. With the top bit set the
        // size turns negative, and LoadSprite then decodes the picture instead.
        auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned char>(head[at]) << 24) |
                   (static_cast<unsigned char>(head[at + 1]) << 16) |
                   (static_cast<unsigned char>(head[at + 2]) << 8) |
                   static_cast<unsigned char>(head[at + 3]);
        };
        return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
    }
    std::size_t svg = head.find("<svg");
    if (svg == std::string::npos) return {0, 0};
    // When the tag does not close within the 4096 bytes read, it is taken to run to their end.
    std::size_t close = head.find('>', svg);
    const std::string tag = head.substr(svg, close == std::string::npos ? std::string::npos : close - svg);
    auto attribute = [&](const char* name) {
        // The leading space keeps an attribute such as stroke-width from being taken for width.
        std::string key = std::string(" ") + name + "=\"";
        std::size_t at = tag.find(key);
        if (at == std::string::npos) return 0;
        std::size_t start = at + key.size();
        std::size_t digits = start;
        while (digits < tag.size() && std::isdigit(static_cast<unsigned char>(tag[digits]))) ++digits;
        // Only plain pixel sizes: "100%" or "12em" are left to the decoder.
        if (digits == start || digits >= tag.size() || (tag[digits] != '"' && tag.compare(digits, 3, "px\"") != 0))
            return 0;
        // atoi stops at the first character that is not a digit, so 640px gives 640.
        return std::atoi(tag.c_str() + start);
    };
    return {attribute("width"), attribute("height")};
}

}  // namespace

SpriteRef FolderResources::LoadSprite(std::string_view path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    fs::path file = find(path, kPictureExtensions, std::size(kPictureExtensions));
    if (file.empty()) return nullptr;
    // Both sizes must be known: an SVG with a width but no height is decoded like one with
    // neither.
    if (auto [w, h] = headerSize(file); w > 0 && h > 0) {
        auto sprite = std::make_shared<Sprite>(Sprite{std::string(path), w, h});
        sprites_.emplace(std::string(path), sprite);
        return sprite;
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        Log::Write("Resources: unreadable picture " + std::string(path) + ": " + IMG_GetError());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>(Sprite{std::string(path), surface->w, surface->h});
    SDL_FreeSurface(surface);
    // Only successes are stored here, so a picture that failed to decode is tried again at the
    // next call.
    sprites_.emplace(std::string(path), sprite);
    return sprite;
}

bool FolderResources::Exists(std::string_view path) {
    static constexpr const char* all[] = {"", ".txt", ".json", ".png", ".svg"};
    // Misses are an ordinary answer here and stay out of the log; refused paths are still logged.
    return !find(path, all, std::size(all), false).empty();
}

std::string FolderResources::ResolveFile(std::string_view path) {
    // Pictures come before texts: when a name exists with both .png and .txt, the picture is
    // returned.
    static constexpr const char* all[] = {"", ".png", ".svg", ".txt", ".json"};
    fs::path file = find(path, all, std::size(all));
    return file.string();
}

}  // namespace sb
