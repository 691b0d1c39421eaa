#include "frontend/sdl/frontend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>

#include "frontend/sdl/scene_renderer.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace sb::sdl {

Resolver ContentResolver() {
    return [](const std::string& path) -> std::string {
        if (!path.empty() && path[0] == '/') {
            std::error_code ec;
            return std::filesystem::is_regular_file(path, ec) ? path : std::string();
        }
        return Resources::Current()->ResolveFile(path);
    };
}

bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy"))
        return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool SaveScreenshot(Engine& engine, const std::string& file, const Resolver& resolve) {
    Vec2 size = engine.screenSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(size.x),
                                                          static_cast<int>(size.y), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warn(std::string("Screenshot surface failed: ") + SDL_GetError());
        return false;
    }
    bool ok = false;
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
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

int RunWindow(Engine& engine, const Resolver& resolve, const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Warn(std::string("Video failed: ") + SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::Warn(std::string("Window failed: ") + SDL_GetError());
        return 1;
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::Warn(std::string("Renderer failed: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return 1;
    }
    Vec2 logical = engine.screenSize();
    SDL_RenderSetLogicalSize(r, static_cast<int>(logical.x), static_cast<int>(logical.y));
    int code = 0;
    {
        SceneRenderer scene(r, resolve);
        engine.SetDrawHook([&] { scene.Draw(engine); });
        // Mouse positions arrive in logical pixels from the top; the game counts from the
        // bottom.
        auto toScreen = [&](int x, int y) {
            return Vec2{static_cast<float>(x), logical.y - static_cast<float>(y)};
        };
        Uint64 last = SDL_GetPerformanceCounter();
        bool running = true;
        while (running) {
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                switch (ev.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (ev.button.button == SDL_BUTTON_LEFT)
                            engine.input().QueuePress(toScreen(ev.button.x, ev.button.y));
                        break;
                    case SDL_MOUSEMOTION:
                        engine.input().QueueMove(toScreen(ev.motion.x, ev.motion.y));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (ev.button.button == SDL_BUTTON_LEFT)
                            engine.input().QueueRelease(toScreen(ev.button.x, ev.button.y));
                        break;
                    case SDL_KEYDOWN:
                        if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK ||
                            ev.key.keysym.sym == SDLK_BACKSPACE)
                            engine.input().QueueBack();
                        break;
                    default: break;
                }
            }
            if (options.beforeFrame && !options.beforeFrame()) running = false;
            if (Application::QuitRequested()) running = false;
            Uint64 now = SDL_GetPerformanceCounter();
            double dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
            last = now;
            // A long stall (a dragged window) must not jump the story ahead.
            if (dt > 0.1) dt = 0.1;
            engine.Step(dt);
            SDL_RenderPresent(r);
        }
        engine.SetDrawHook({});
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return code;
}

}  // namespace sb::sdl
