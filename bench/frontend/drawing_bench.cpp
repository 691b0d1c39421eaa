// Drawing the real main scene with the software renderer, offscreen: one frame while a
// passage types, at phone resolution; and chapter 1 played through with every frame drawn
// at the window's size, counting the most texture memory it held.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "app/into_chapter.h"
#include "app/play_session.h"
#include "frontend/sdl/frontend.h"
#include "frontend/sdl/scene_renderer.h"
#include "platform/core/engine.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace {

// A software renderer drawing into a surface of w by h, the scene scaled to fit.
struct Offscreen {
    Offscreen(int w, int h, sb::Vec2 scene) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer)
            SDL_RenderSetLogicalSize(renderer, static_cast<int>(scene.x), static_cast<int>(scene.y));
    }
    ~Offscreen() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

void BM_MainSceneFrameDrawn(benchmark::State& state) {
    sb::PlaySession session(sb::bench::SessionOptions());
    if (!sb::bench::StartAtBlueNote(session, state)) return;
    sb::Engine& engine = session.engine();
    Offscreen out(static_cast<int>(engine.screenSize().x), static_cast<int>(engine.screenSize().y),
                  engine.screenSize());
    sb::sdl::SceneRenderer scene(out.renderer, sb::sdl::ContentResolver());
    engine.SetDrawHook([&] { scene.Draw(engine); });
    // The pictures are rasterised in the first frames; the benchmark is of the frames after.
    session.Wait(0.5);
    for (auto _ : state) {
        sb::bench::KeepTyping(state);
        engine.Step(1.0 / 60);
        SDL_RenderPresent(out.renderer);
    }
    engine.SetDrawHook({});
    state.counters["texture_bytes"] = static_cast<double>(scene.peakTextureBytes());
}
BENCHMARK(BM_MainSceneFrameDrawn)->Unit(benchmark::kMillisecond);

void BM_Chapter1PlayedThroughDrawn(benchmark::State& state) {
    for (auto _ : state) {
        sb::PlaySession session(sb::bench::SessionOptions());
        if (!session.ok()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        sb::Engine& engine = session.engine();
        Offscreen out(540, 960, engine.screenSize());
        sb::sdl::SceneRenderer scene(out.renderer, sb::sdl::ContentResolver());
        std::int64_t frames = 0;
        engine.SetDrawHook([&] {
            scene.Draw(engine);
            ++frames;
        });
        std::string error;
        bool played = sb::bench::PlayScript(session, "chapter1.txt", error);
        engine.SetDrawHook({});
        if (!played) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["peak_texture_bytes"] = static_cast<double>(scene.peakTextureBytes());
        state.counters["frames"] = static_cast<double>(frames);
    }
}
BENCHMARK(BM_Chapter1PlayedThroughDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
