#include "frontend/sdl/frontend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/screen_fit.h"
#include "frontend/sdl/scene_renderer.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace sb::sdl {

Resolver ContentResolver() {
    return [](const std::string& path) -> std::string {
        // An absolute path is checked on disk and gives an empty string when no such file exists.
        // Other paths go to the resources installed at the time of the call, not those present
        // when the resolver was made.
        if (!path.empty() && path[0] == '/') {
            std::error_code ec;
            return std::filesystem::is_regular_file(path, ec) ? path : std::string();
        }
        return Resources::Current()->ResolveFile(path);
    };
}

bool DisplayAvailable() {
    // These two drivers would start without trouble yet show nothing, so they count as no display.
    // The environment is looked at first, which leaves SDL untouched when no display is named.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy"))
        return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    // SDL counts subsystem starts: a Window adds its own and later gives back just that one, so
    // this start stays in force.
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool SaveScreenshot(Engine& engine, const std::string& file, const Resolver& resolve, Vec2 pixels) {
    const Vec2 layout = engine.screenSize();
    const Vec2 size = pixels.x > 0 && pixels.y > 0 ? pixels : layout;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(size.x), static_cast<int>(size.y), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warn(std::string("Screenshot surface failed: ") + SDL_GetError());
        return false;
    }
    bool ok = false;
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
        if (!(size == layout))
            SDL_RenderSetLogicalSize(r, static_cast<int>(layout.x), static_cast<int>(layout.y));
        {
            SceneRenderer scene(r, resolve);
            scene.Draw(engine);
            SDL_RenderPresent(r);
        }
        SDL_DestroyRenderer(r);
        ok = IMG_SavePNG(surface, file.c_str()) == 0;
        if (!ok) Log::Warn("Screenshot not written to " + file + ": " + SDL_GetError());
    } else {
        Log::Warn(std::string("Software renderer failed: ") + SDL_GetError());
    }
    SDL_FreeSurface(surface);
    return ok;
}

struct LayoutMeasure::Parts {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> layout;
};

// Sixteen by sixteen pixels will do, since a renderer is needed here but no picture is drawn. The
// resolver answers every path with an empty string, so no image file is found through it. If a
// step fails, the later parts stay null.
LayoutMeasure::LayoutMeasure() : parts_(std::make_unique<Parts>()) {
    parts_->surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    if (parts_->surface) parts_->renderer = SDL_CreateSoftwareRenderer(parts_->surface);
    if (parts_->renderer)
        parts_->layout = std::make_unique<SceneRenderer>(parts_->renderer,
                                                         [](const std::string&) { return ""; });
    else
        Log::Write(std::string("Text layout: no offscreen renderer: ") + SDL_GetError());
}

LayoutMeasure::~LayoutMeasure() {
    // Reverse order of creation: the layout uses the renderer, and the renderer the surface.
    parts_->layout.reset();
    if (parts_->renderer) SDL_DestroyRenderer(parts_->renderer);
    if (parts_->surface) SDL_FreeSurface(parts_->surface);
}

bool NoGraphicsDevice() {
#ifdef __EMSCRIPTEN__
    // A page sees no device files: the browser itself says, by giving WebGL or not, whether
    // the accelerated renderer can draw, and its drawing runs outside the page's thread.
    return false;
#else
    if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        forced && *forced && std::string(forced) != "0")
        return true;
    std::error_code ec;
    for (const char* device : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (std::filesystem::exists(device, ec)) return false;
    return true;
#endif
}

bool RasterisesOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (!info.name || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's GL context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string gl(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "lavapipe"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

// Zero when the system gives no figure. A ru_maxrss of 51,200 becomes 52,428,800 bytes, which
// Report prints as 50.0 MiB.
std::size_t PeakRssBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // Linux counts in KiB
}

std::string FrameStats::Report() const {
    char text[512];
    std::snprintf(
        text, sizeof text,
        "renderer: %s\n"
        "frames drawn: %lld of %lld\n"
        "frame time: p50 %.2f ms, p99 %.2f ms, max %.2f ms (frames that drew: p50 %.2f ms, "
        "p99 %.2f ms, max %.2f ms)\n"
        "drawn frames over %.1f ms: %lld\n"
        "frames held for pictures: %lld (longest %.0f ms)\n"
        "peak texture bytes: %zu (%.1f MiB)\n"
        "peak RSS: %zu bytes (%.1f MiB)\n",
        renderer.empty() ? "none" : renderer.c_str(), static_cast<long long>(framesDrawn),
        static_cast<long long>(frames), p50Ms, p99Ms, maxMs, drawnP50Ms, drawnP99Ms, drawnMaxMs,
        kSlowFrameMs, static_cast<long long>(slowDrawnFrames), static_cast<long long>(framesHeld),
        longestHoldMs, peakTextureBytes, static_cast<double>(peakTextureBytes) / (1 << 20),
        peakRssBytes, static_cast<double>(peakRssBytes) / (1 << 20));
    return text;
}

Window::Window(Engine& engine, Resolver resolve, WindowOptions options)
    : engine_(engine), options_(std::move(options)) {
#ifdef __GLIBC__
    // Pictures come and go as rasters of a few hundred KiB (a character's parts) to several
    // MiB (a location). Mapped apart from the heap, each goes back to the system when
    // freed; in the heap, the allocator would keep the pages between those still held (and
    // its threshold would grow with every large block freed).
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warn(std::string("Video failed: ") + SDL_GetError());
        return;
    }
    videoStarted_ = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Warn(std::string("Window failed: ") + SDL_GetError());
        return;
    }
    // A software renderer draws into the window's own pixels; without this hint SDL would
    // hand them on through an OpenGL texture, loading a GL driver only to copy a picture.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool software = driver && SDL_strcasecmp(driver, "software") == 0;
    // Where the accelerated renderer would itself rasterise on the processor (no graphics
    // device, or a software GL), SDL's own software renderer draws faster, and without the
    // GL stack's memory.
    if (!driver && NoGraphicsDevice()) {
        software = true;
        Log::Write("Window: no graphics device; drawing with the software renderer");
    }
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!software) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ && !driver && RasterisesOnTheProcessor(renderer_)) {
            Log::Write(
                "Window: the accelerated renderer is a software GL; drawing with the "
                "software renderer");
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    if (!renderer_) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        Log::Warn(std::string("Renderer failed: ") + SDL_GetError());
        return;
    }
    // The window opens black: the software renderer sets up the window's pixels at its
    // first drawing, and the display at the first present, which would otherwise both fall
    // in the game's first frame.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    scene_ = std::make_unique<SceneRenderer>(renderer_, std::move(resolve), options_.textureBudget);
    fit();
    engine_.SetDrawHook([this] {
        if (!closed_) drawn_ = scene_->DrawIfChanged(engine_);
    });
}

Window::~Window() {
    // First of all, so the engine cannot call into a scene that is being taken down.
    engine_.SetDrawHook({});
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::deliverEvents() {
    // Mouse positions arrive in logical pixels from the top; the game counts from the
    // bottom.
    auto toScreen = [&](int x, int y) {
        return Vec2{static_cast<float>(x), logical_.y - static_cast<float>(y)};
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                closed_ = true;
                Application::Pause();
                break;
            // A phone sends the app to the background, or ends it, with no promise of
            // another frame; a window that loses the focus may be closed next.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_TERMINATING:
                Application::Pause();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    engine_.input().QueuePress(toScreen(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                engine_.input().QueueMove(toScreen(ev.motion.x, ev.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    engine_.input().QueueRelease(toScreen(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEWHEEL:
                // Three lines a notch, as desktops scroll; "flipped" wheels count the other way.
                engine_.input().QueueScroll(
                    3.0f * static_cast<float>(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                                  ? -ev.wheel.y
                                                  : ev.wheel.y));
                break;
            case SDL_KEYDOWN:
                switch (ev.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                    case SDLK_BACKSPACE:
                        engine_.input().QueueBack();
                        break;
                    case SDLK_UP:
                        engine_.input().QueueScroll(1);
                        break;
                    case SDLK_DOWN:
                        engine_.input().QueueScroll(-1);
                        break;
                    case SDLK_PAGEUP:
                        engine_.input().QueueScroll(Input::kPageLines);
                        break;
                    case SDLK_PAGEDOWN:
                        engine_.input().QueueScroll(-Input::kPageLines);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_WINDOWEVENT:
                // What the window showed may be gone, or be wanted at another size. The
                // display applies a resize in its own time, so the next few frames are
                // drawn whatever they show.
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) scene_->Invalidate(true);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::Pause();
                redrawFrames_ = kRedrawFrames;
                break;
            default:
                break;
        }
    }
}

Vec2 Window::pixels() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::fit() {
    pixels_ = pixels();
    const ScreenFit fitted = FitEngineToScreen(engine_, pixels_);
    logical_ = fitted.layout;
    // SDL scales the drawing by the output's pixels over these and maps the pointer back;
    // pictures and text are rasterised at the scaled size, so nothing is drawn soft.
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(logical_.x), static_cast<int>(logical_.y));
    scene_->Invalidate(true);
}

bool Window::Frame(double dt) {
    if (!ok()) return false;
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!closed_) {
        deliverEvents();
        // A scene that came in laid out for another size (loaded in the background while
        // the window changed) is laid out again as well.
        if (resized_ || !(engine_.sceneLayoutSize() == logical_) || !(pixels() == pixels_)) {
            resized_ = false;
            fit();
        }
        if (options_.beforeFrame && !options_.beforeFrame()) closed_ = true;
        if (Application::QuitRequested()) closed_ = true;
    }
    drawn_ = false;
    if (redrawFrames_ > 0) {
        --redrawFrames_;
        scene_->Invalidate();
    }
    engine_.Step(dt);
    ++frames_;
    if (drawn_) {
        SDL_RenderPresent(renderer_);
        ++framesDrawn_;
    }
    const auto ms = static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - start) *
                                       1000.0 / static_cast<double>(SDL_GetPerformanceFrequency()));
    if (options_.keepFrameTimes) {
        frameMs_.push_back(ms);
        if (drawn_) drawnMs_.push_back(ms);
    }
    if (framesDrawn_ == 1 && options_.afterFirstFrame) {
        options_.afterFirstFrame();
        options_.afterFirstFrame = nullptr;
    }
    return !closed_;
}

bool Window::Pump(double seconds) {
    return scene_ && scene_->PumpPictures(seconds);
}

void Window::Run() {
    const double period = 1.0 / std::max(1, options_.framesPerSecond);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = 0;
    int still = 0;
    while (Frame(dt)) {
        // A present that waits for the display's refresh has used the frame up already;
        // otherwise the rest of it is waited out, and a frame with nothing new costs only
        // its step.
        still = drawn_ ? 0 : still + 1;
        double planned = 0;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
        if (still >= kStillFrames && !scene_->waitingForPictures()) {
            // Nothing has changed for a while: the loop sleeps until an event comes or the
            // scene has something due (a delayed call, a countdown's next second, an
            // animation's next frame), so an idle screen costs no wakeups at all.
            const double due = engine_.SecondsUntilDue();
            if (due > period) {
                planned = due;
                const double ms = (due - spent) * 1000.0;
                SDL_WaitEventTimeout(nullptr, due >= Engine::kNothingDue / 2 || ms > 1e9
                                                  ? -1
                                                  : static_cast<int>(std::max(0.0, ms)));
            }
        }
        if (planned == 0 && spent < period)
            SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
        const Uint64 now = SDL_GetPerformanceCounter();
        dt = static_cast<double>(now - last) / frequency;
        last = now;
        // A long stall (a dragged window) must not jump the story ahead; a planned sleep
        // moves time on by what it slept, so what was due runs on time.
        dt = std::min(dt, std::max(0.1, planned + period));
        if (dt > 0.1 && planned == 0) dt = 0.1;
    }
}

FrameStats Window::Stats() const {
    FrameStats s;
    s.frames = frames_;
    s.framesDrawn = framesDrawn_;
    auto percentiles = [](std::vector<float> ms, double& p50, double& p99, double& max) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        p50 = ms[ms.size() / 2];
        p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        max = ms.back();
    };
    percentiles(frameMs_, s.p50Ms, s.p99Ms, s.maxMs);
    percentiles(drawnMs_, s.drawnP50Ms, s.drawnP99Ms, s.drawnMaxMs);
    s.slowDrawnFrames = std::count_if(drawnMs_.begin(), drawnMs_.end(),
                                      [](float ms) { return ms > FrameStats::kSlowFrameMs; });
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name)
        s.renderer = info.name;
    if (scene_) {
        s.peakTextureBytes = scene_->peakTextureBytes();
        s.framesHeld = scene_->heldFrames();
        s.longestHoldMs = static_cast<double>(scene_->longestHoldMs());
    }
    s.peakRssBytes = PeakRssBytes();
    return s;
}

int RunWindow(Engine& engine, const Resolver& resolve, const WindowOptions& options) {
    // The window has its own copy of the options, so clearing afterFirstFrame there leaves the
    // caller's untouched.
    Window window(engine, resolve, options);
    if (!window.ok()) return 1;
    window.Run();
    return 0;
}

}  // namespace sb::sdl
