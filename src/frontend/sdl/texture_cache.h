// The frontend's textures by key, held within a budget of bytes. When a new texture would
// pass the budget, the least recently used ones go first; textures used in the frame being
// drawn are kept, so one frame that needs more than the budget still draws whole. A texture
// may also be given a linger time, after which it goes once no frame draws it, within the
// budget or not: a location left behind is not coming back soon, and a line of text that
// has changed never comes back.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace sb::sdl {

class TextureCache {
  public:
    // What the current location, two characters and the interface need at phone resolution,
    // with room to spare.
    static constexpr std::size_t kDefaultBudget = 40u << 20;
    static constexpr std::uint64_t kKeep = ~std::uint64_t{0};

    explicit TextureCache(std::size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        // A picture's transparent margins are left out of its texture: the texture is the
        // part at (cropX, cropY) of a picture of fullW by fullH.
        int fullW = 0, fullH = 0, cropX = 0, cropY = 0;
        bool opaque = false;  // every pixel fully opaque
        // How long the texture is kept once a drawn frame no longer uses it, in
        // milliseconds; kKeep leaves it to the budget.
        std::uint64_t lingerMs = kKeep;
        std::size_t bytes = 0;
        std::uint64_t lastFrame = 0;
        std::uint64_t lastUsedMs = 0;
    };

    // The entry for key, marked as used in this frame; null when absent.
    Entry* Find(const std::string& key);
    // Takes ownership of `texture` (null is remembered too: a picture that failed to load
    // is not tried again every frame) and makes room for it first. The entry's picture is
    // taken to be the texture itself; a caller that left margins out sets them after.
    Entry* Put(const std::string& key, SDL_Texture* texture, int w, int h, bool opaque,
               std::uint64_t lingerMs = kKeep);

    // A frame begins at `nowMs`; at its end, textures it did not use are released once
    // their linger time has passed.
    void BeginFrame(std::uint64_t nowMs);
    void EndFrame();
    // Drops every texture whose key starts with `prefix` (all of them for "").
    void Drop(const std::string& prefix);

    std::size_t bytes() const { return bytes_; }
    std::size_t peakBytes() const { return peak_; }
    std::size_t budget() const { return budget_; }
    std::size_t size() const { return entries_.size(); }

  private:
    void makeRoom(std::size_t wanted);
    void erase(std::unordered_map<std::string, Entry>::iterator it);

    std::size_t budget_;
    std::size_t bytes_ = 0, peak_ = 0;
    std::uint64_t frame_ = 0, nowMs_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace sb::sdl
