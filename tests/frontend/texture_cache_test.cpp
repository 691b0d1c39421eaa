// The texture cache's budget, its least-recently-used order and its linger times, on real
// textures of a software renderer.
#include <SDL.h>

#include <gtest/gtest.h>

#include "frontend/sdl/texture_cache.h"

using namespace sb;
using sdl::TextureCache;

namespace {

// Drives the cache with frame times set by hand in milliseconds, so age and eviction can be worked
// out exactly. The textures are real ones from a software renderer drawing on a small surface, and
// the byte counts follow from their size. Each test holds its cache as a local, which is therefore
// destroyed before TearDown destroys the renderer the textures belong to.
class TextureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    // A square texture of `side` pixels: side * side * 4 bytes.
    SDL_Texture* texture(int side) {
        return SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                 side, side);
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

constexpr std::size_t kSquare = 32 * 32 * 4;

TEST_F(TextureCacheTest, TheLeastRecentlyUsedGoFirstAndTheFrameBeingDrawnIsKept) {
    TextureCache cache(3 * kSquare);
    cache.BeginFrame(0);
    cache.Put("a", texture(32), 32, 32, false);
    cache.BeginFrame(10);
    cache.Put("b", texture(32), 32, 32, false);
    cache.BeginFrame(20);
    cache.Put("c", texture(32), 32, 32, false);
    cache.BeginFrame(30);
    ASSERT_NE(cache.Find("a"), nullptr);  // a is now the most recent
    // The budget is full with a, b and c at 4096 bytes each. Their last uses are 30, 10 and 20, so
    // b makes way for d.
    cache.Put("d", texture(32), 32, 32, false);
    EXPECT_EQ(cache.Find("b"), nullptr) << "b was used longest ago";
    // This lookup is a use as well. It moves c into frame 30, so a, c and d all belong to the
    // frame being drawn and none can be evicted when e arrives.
    EXPECT_NE(cache.Find("c"), nullptr);
    EXPECT_EQ(cache.bytes(), 3 * kSquare);

    // One frame that needs more than the budget keeps all it draws; the next frame's first
    // new texture makes room again.
    cache.Put("e", texture(32), 32, 32, false);
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.bytes(), 4 * kSquare);
    cache.BeginFrame(40);
    cache.Find("e");
    // Only e has been used in frame 40. Four squares plus f would make five, so two of a, c and d
    // go. Room is made before f is counted, which is why the peak below stays at four.
    cache.Put("f", texture(32), 32, 32, false);
    EXPECT_EQ(cache.bytes(), 3 * kSquare);
    EXPECT_NE(cache.Find("e"), nullptr);
    EXPECT_EQ(cache.peakBytes(), 4 * kSquare);
}

TEST_F(TextureCacheTest, LingerTimesReleaseWhatNoFrameDrawsAnyMore) {
    // A budget far above what is stored, so that only the linger times can remove anything.
    TextureCache cache(100 * kSquare);
    cache.BeginFrame(0);
    cache.Put("kept", texture(32), 32, 32, false);
    cache.Put("line", texture(32), 32, 32, false, 0);
    cache.Put("place", texture(32), 32, 32, false, 5000);
    cache.EndFrame();
    EXPECT_EQ(cache.size(), 3u) << "nothing goes at the end of the frame that used it";

    cache.BeginFrame(16);
    cache.EndFrame();
    EXPECT_EQ(cache.Find("line"), nullptr) << "a line of text not shown again goes at once";
    cache.BeginFrame(4000);
    cache.EndFrame();
    // This lookup renews the entry, so its 5000 ms now run from 4000. The frame at 4100 keeps it;
    // the one at 9200 comes 5200 ms after that use and releases it.
    EXPECT_NE(cache.Find("place"), nullptr) << "not yet: it was used at 16 ms";
    cache.BeginFrame(4100);
    cache.EndFrame();
    cache.BeginFrame(9200);
    cache.EndFrame();
    EXPECT_EQ(cache.Find("place"), nullptr);
    EXPECT_NE(cache.Find("kept"), nullptr) << "without a linger time only the budget decides";
    EXPECT_EQ(cache.bytes(), kSquare);
}

TEST_F(TextureCacheTest, DropByPrefixAndFailedLoadsAreRememberedAtNoCost) {
    TextureCache cache(100 * kSquare);
    cache.BeginFrame(0);
    cache.Put("svg:a@1", texture(32), 32, 32, false);
    cache.Put("svg:b@1", texture(32), 32, 32, false);
    cache.Put("picture:c", texture(32), 32, 32, false);
    // A failed load still gets an entry, with a null texture and no bytes. Callers can thus tell a
    // known failure from a key that was never stored, for which Find returns null.
    TextureCache::Entry* missing = cache.Put("svg:missing@1", nullptr, 0, 0, false);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->texture, nullptr);
    EXPECT_EQ(cache.bytes(), 3 * kSquare);
    // Removes a, b and the failed entry, whose keys start with the prefix. The picture stays, and
    // the peak keeps its earlier value of three squares.
    cache.Drop("svg:");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), kSquare);
    EXPECT_EQ(cache.peakBytes(), 3 * kSquare);
}

}  // namespace
