// Draws an engine's scene graph with an SDL renderer: the world's sprites through the main
// camera, then every canvas's elements in screen space. The same code draws into a
// window and into an offscreen surface for screenshots.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/sdl/picture_worker.h"
#include "frontend/sdl/texture_cache.h"
#include "platform/core/engine.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui.h"

namespace sb::sdl {

// Finds a font file that covers Latin, Cyrillic, Turkish, Polish and the Arabic
// presentation forms: $STAGEBOOK_FONT, then the DejaVu Sans files of the usual
// distribution folders. Empty when none is found.
std::string FindFont(bool bold = false);

// While it lives it is also the measure of wrapped text (TextMeasure), so the game sizes
// its boxes by the very layout that draws them.
class SceneRenderer : public TextMeasure {
  public:
    // `resolve` turns a resource path into a file path ("" when it does not exist).
    // Textures are held within `textureBudget` bytes.
    SceneRenderer(SDL_Renderer* renderer, std::function<std::string(const std::string&)> resolve,
                  std::size_t textureBudget = TextureCache::kDefaultBudget);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool fontsReady() const { return !fontPath_.empty(); }
    // Draws the scene as it is now.
    void Draw(Engine& engine);
    // Draws only when the picture would differ from the one drawn last (or after
    // Invalidate); true when it drew. Pictures are rasterised on a worker thread: a frame
    // that needs one not yet done is held back (the last frame stays shown) for at most
    // kMaxHoldMs (or kMaxHoldFrames, for frames stepped faster than real time), then waits
    // for it. Pictures under an opaque cover and the frames of the
    // stage's animations are asked for ahead, so that they are ready when they show.
    bool DrawIfChanged(Engine& engine);
    static constexpr std::uint64_t kMaxHoldMs = 500;
    static constexpr int kMaxHoldFrames = 30;
    // Frames held back for pictures so far, and the longest hold.
    std::int64_t heldFrames() const { return heldFrames_; }
    std::uint64_t longestHoldMs() const { return longestHoldMs_; }
    // True while a frame is held back for its pictures.
    bool waitingForPictures() const { return waiting_; }
    // The next DrawIfChanged draws. After a resize, pictures are rasterised again at their
    // new size.
    void Invalidate(bool resized = false);

    // Where pictures are rasterised between frames (no threads), rasterises queued ones for
    // about this long; true while some remain queued.
    bool PumpPictures(double seconds);

    std::size_t textureBytes() const { return cache_.bytes(); }
    std::size_t peakTextureBytes() const { return cache_.peakBytes(); }

    float WrappedHeight(const sb::Text& label, const std::string& text, float width) const override;

  private:
    // One thing to draw, in screen pixels from the top left. Collecting these is cheap
    // (no pictures or fonts are touched), so a frame can be compared with the last one
    // before anything is drawn.
    struct Command {
        enum class Kind { Picture, Fill, Text } kind = Kind::Fill;
        SDL_FRect dst{};
        SDL_Rect clip{};
        bool clipped = false;
        SDL_Color color{};
        // Picture: the part of the picture drawn, as fractions of its width and height.
        SpriteRef sprite;
        float srcX = 0, srcY = 0, srcW = 1, srcH = 1;
        bool flip = false, world = false;
        float radius = 0;  // Fill
        const sb::Text* text = nullptr;
        float textScale = 1;  // Text: a scaled panel scales its text with it
    };

    void Collect(Engine& engine);
    void CollectWorld(Engine& engine);
    void CollectCanvasTree(SceneObject& o, Engine& engine, const SDL_Rect* clip);
    // Into `into` (the frame's commands when null), showing `shown` instead of the image's
    // own sprite when given.
    void CollectImage(SceneObject& o, const sb::Image& img, Engine& engine, const SDL_Rect* clip,
                      const SpriteRef* shown = nullptr, std::vector<Command>* into = nullptr);
    // What a sprite renderer would draw showing `sprite`.
    Command WorldCommand(const SpriteRenderer& r, const SpriteRef& sprite, Engine& engine) const;
    // The pictures the game expects to show soon: every frame of the world's animators and the
    // pictures the engine was told come next. Built only when a frame is to be drawn.
    void CollectAhead(Engine& engine);
    std::uint64_t Hash() const;
    void Render(Engine& engine);
    // Asks the worker for every picture of the frame; true when one that shows is not
    // ready yet.
    bool AskForPictures(Engine& engine);
    std::size_t FirstVisible(Engine& engine, bool wait = true);
    void RenderPicture(const Command& c);
    void RenderText(const Command& c);
    void FillRoundedRect(SDL_FRect r, float radius, SDL_Color c);
    // The picture rasterised for drawing `c`, at the size it takes on the output; without
    // `wait`, null while the worker has it. An `urgent` one is rasterised before those
    // asked for ahead.
    TextureCache::Entry* Picture(const Command& c, bool wait, bool urgent = false);
    struct Wanted {
        std::string key, file;
        int rasterWidth = 0;  // 0: at the picture's own size
    };
    Wanted wanted(const Command& c) const;
    // Rasterised at its exact size on the output and drawn pixel for pixel: the world's
    // pictures and the interface's that cover a quarter of the screen or more.
    bool drawnPixelForPixel(const Command& c) const;
    TextureCache::Entry* upload(Raster& r);
    void takeFinished();
    TTF_Font* Font(int size, bool bold) const;
    SDL_FRect ScreenRect(SceneObject& o, Engine& engine) const;

    SDL_Renderer* renderer_;
    std::function<std::string(const std::string&)> resolve_;
    // The files sprites' paths resolved to: a picture is asked for several times a frame,
    // and resolving looks on disk; the game's files do not change while it runs.
    mutable std::unordered_map<std::string, std::string> resolved_;
    TextureCache cache_;
    mutable std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::string fontPath_, boldPath_;
    std::vector<Command> commands_;
    std::vector<Command> soon_;
    std::vector<const Animator*> animators_;  // the world's, as the frame was collected  //
                                              // pictures not drawn yet that are wanted ahead
    struct Asked {
        std::uint64_t linger;
        std::string path;
        bool world = false;
        bool exact = false;  // rasterised at its size on screen
    };
    std::unordered_map<std::string, Asked> asked_;
    std::unique_ptr<PictureWorker> worker_;
    bool waiting_ = false;
    std::uint64_t holdStart_ = 0, longestHoldMs_ = 0;
    std::int64_t heldFrames_ = 0;
    int holdFrames_ = 0;  // of the hold under way
    std::uint64_t lastHash_ = 0;
    bool drawnOnce_ = false;
    bool frameBegun_ = false;        // the texture cache's frame was begun before Render
    float scaleX_ = 1, scaleY_ = 1;  // output pixels per scene pixel
    Vec2 screen_{};                  // the scene's screen, in scene pixels
    const TextMeasure* previousMeasure_ = nullptr;
};

}  // namespace sb::sdl
