// The SDL frontend: a portrait window that plays an engine's scene, and the same drawing
// into an offscreen surface saved as PNG. Frontends feed input and draw; they never call
// game logic except through the controls the engine delivers events to.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/sdl/texture_cache.h"
#include "platform/core/engine.h"

namespace sb::sdl {

class SceneRenderer;

using Resolver = std::function<std::string(const std::string&)>;

// Finds pictures through the installed resources; a picture fetched from the data folder
// (a native ad's image) already carries its absolute file path.
Resolver ContentResolver();

// True when a window can be opened: a display is named and the video driver starts. The
// video driver is then left running for the window.
bool DisplayAvailable();

// Draws the engine's current scene into a PNG file of `pixels` (the engine's screen size
// when left out), the scene's layout scaled to fit it as a window of that size shows it.
// False (with a log line) when the picture could not be written.
bool SaveScreenshot(Engine& engine, const std::string& file, const Resolver& resolve,
                    Vec2 pixels = {});

// While it lives, text is measured by the drawing's own layout (fonts on an offscreen
// renderer), so a headless run that is drawn afterwards sizes its boxes exactly.
class LayoutMeasure {
  public:
    LayoutMeasure();
    ~LayoutMeasure();
    LayoutMeasure(const LayoutMeasure&) = delete;
    LayoutMeasure& operator=(const LayoutMeasure&) = delete;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

struct WindowOptions {
    std::string title = "stagebook";
    // The window's size. The game lays out for its shape and draws at its own resolution,
    // and follows it when the window is resized.
    int width = 540;
    int height = 960;
    // Called before every frame step; returning false closes the window.
    std::function<bool()> beforeFrame;
    // Frames a second at most: where the display does not wait for its refresh, the rest
    // of each frame is waited out.
    int framesPerSecond = 60;
    std::size_t textureBudget = TextureCache::kDefaultBudget;
    // Called once the first frame is on screen: what can wait that long (the sound
    // device) waits, so the first frame comes sooner.
    std::function<void()> afterFirstFrame;
    // Keep every frame's time for the frame-time figures of Stats (`play --stats`); a
    // window left running without it keeps none, so its memory does not grow with time.
    bool keepFrameTimes = false;
};

// What a window run cost, for `play --stats`.
struct FrameStats {
    std::string renderer;          // the SDL renderer that drew: "software", "opengl"...
    std::int64_t frames = 0;       // frames stepped
    std::int64_t framesDrawn = 0;  // frames that drew something new
    double p50Ms = 0, p99Ms = 0;   // time of a frame's work: events, step, drawing, present
    double drawnP50Ms = 0, drawnP99Ms = 0;  // the same over the frames that drew
    double maxMs = 0, drawnMaxMs = 0;       // the slowest frame, and the slowest that drew
    // Drawn frames slower than a frame of a 30 Hz display, which a player sees stutter.
    static constexpr double kSlowFrameMs = 33.3;
    std::int64_t slowDrawnFrames = 0;
    // Frames held back while their pictures were rasterised (the last frame stayed shown).
    std::int64_t framesHeld = 0;
    double longestHoldMs = 0;
    std::size_t peakTextureBytes = 0;
    std::size_t peakRssBytes = 0;  // of the whole process
    std::string Report() const;
};

// True when the machine shows no graphics device (or GL is told to rasterise in software):
// any OpenGL would draw on the processor. Never in the browser, which has no device files.
bool NoGraphicsDevice();
// True when `renderer` draws on the processor: SDL's software renderer, or OpenGL served by
// a software rasteriser (Mesa's llvmpipe and the like).
bool RasterisesOnTheProcessor(SDL_Renderer* renderer);

// The peak resident memory of this process so far, in bytes.
std::size_t PeakRssBytes();

// A resizable portrait window over an engine. Each Frame steps the engine once; the scene
// is drawn only when what it shows has changed, and presented only then.
class Window {
  public:
    Window(Engine& engine, Resolver resolve, WindowOptions options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False, with a log line, when the window could not be opened.
    bool ok() const { return renderer_ != nullptr; }
    // Delivers the window's events, steps the engine by dt and shows the frame. False once
    // the window has been closed or the application asked to quit; the engine is then
    // still stepped, but nothing is drawn.
    bool Frame(double dt);
    // Between frames, where the build has no threads: rasterises pictures the scene asked
    // for, for about this long. True while some remain.
    bool Pump(double seconds);
    // Runs frames in real time, at most framesPerSecond, until the window closes.
    void Run();
    bool closed() const { return closed_; }
    SDL_Window* sdlWindow() const { return window_; }
    FrameStats Stats() const;

  private:
    void deliverEvents();
    // Lays the game out for the window's size in pixels and scales the drawing to it.
    void fit();
    Vec2 pixels() const;  // what the renderer draws into

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Vec2 logical_{};
    Vec2 pixels_{};
    static constexpr int kRedrawFrames = 15;
    // Frames with nothing new to show before the loop may sleep until something is due.
    static constexpr int kStillFrames = 30;
    int redrawFrames_ = 0;
    bool resized_ = false;
    bool videoStarted_ = false;
    bool closed_ = false;
    bool drawn_ = false;
    std::int64_t frames_ = 0, framesDrawn_ = 0;
    std::vector<float> frameMs_, drawnMs_;
};

// Opens a window and runs it until it closes or the application asks to quit. Returns a
// process exit code.
int RunWindow(Engine& engine, const Resolver& resolve, const WindowOptions& options);

}  // namespace sb::sdl
