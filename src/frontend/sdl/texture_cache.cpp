#include "frontend/sdl/texture_cache.h"

#include <algorithm>
#include <vector>

namespace sb::sdl {

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

TextureCache::Entry* TextureCache::Find(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastFrame = frame_;
    it->second.lastUsedMs = nowMs_;
    return &it->second;
}

TextureCache::Entry* TextureCache::Put(const std::string& key, SDL_Texture* texture, int w,
                                       int h, bool opaque, std::uint64_t lingerMs) {
    if (auto it = entries_.find(key); it != entries_.end()) erase(it);
    Entry e;
    e.texture = texture;
    e.w = e.fullW = w;
    e.h = e.fullH = h;
    e.opaque = opaque;
    e.lingerMs = lingerMs;
    e.bytes = texture ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 : 0;
    makeRoom(e.bytes);
    e.lastFrame = frame_;
    e.lastUsedMs = nowMs_;
    bytes_ += e.bytes;
    peak_ = std::max(peak_, bytes_);
    return &entries_.emplace(key, e).first->second;
}

void TextureCache::erase(std::unordered_map<std::string, Entry>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    entries_.erase(it);
}

void TextureCache::makeRoom(std::size_t wanted) {
    if (bytes_ + wanted <= budget_) return;
    std::vector<std::pair<std::uint64_t, std::string>> old;
    for (auto& [key, e] : entries_)
        if (e.lastFrame != frame_ && e.bytes > 0) old.emplace_back(e.lastFrame, key);
    std::sort(old.begin(), old.end());
    for (auto& [frame, key] : old) {
        if (bytes_ + wanted <= budget_) break;
        erase(entries_.find(key));
    }
}

void TextureCache::BeginFrame(std::uint64_t nowMs) {
    ++frame_;
    nowMs_ = nowMs;
}

void TextureCache::EndFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        const Entry& e = it->second;
        if (e.lastFrame != frame_ && e.lingerMs != kKeep && nowMs_ - e.lastUsedMs >= e.lingerMs)
            erase(it);
        it = next;
    }
}

void TextureCache::Drop(const std::string& prefix) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->first.compare(0, prefix.size(), prefix) == 0) erase(it);
        it = next;
    }
}

}  // namespace sb::sdl
