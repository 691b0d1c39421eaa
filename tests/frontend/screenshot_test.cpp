// Drawing a scene offscreen and reading the PNG back.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "frontend/sdl/frontend.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Renders a small scene to a PNG, loads it back and compares single pixels, so drawing and
// encoding are checked together. The helper converts the loaded surface to RGBA32 first, because a
// decoded PNG may come in another layout, and then steps by pitch, the length of a row in bytes.
// It counts y from the top, while scene positions count from the bottom. A path that cannot be
// written must come back as false.
Color pixel(SDL_Surface* s, int x, int yFromTop) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto* p = static_cast<Uint8*>(rgba->pixels) + yFromTop * rgba->pitch + x * 4;
    Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return c;
}

TEST(Screenshot, DrawsCanvasElementsOverTheCameraBackground) {
    Engine engine;
    engine.SetScreenSize({270, 480});
    engine.CreateObject("Main Camera")->AddComponent<Camera>()->background = Color{0, 0, 255, 255};
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* box = canvas->AddChild("Box");
    box->SetSize({100, 50});
    box->SetPosition({135, 50, 0});  // 50 pixels up from the bottom edge
    box->AddComponent<Image>()->color = Color{255, 0, 0, 255};
    // The bar spans x 35 to 235 around row 480 - 400 = 80 from the top. Half filled, it stops at x
    // 135, so the probes at 85 and 185 fall on either side of the cut.
    SceneObject* half = canvas->AddChild("Bar");
    half->SetSize({200, 20});
    half->SetPosition({135, 400, 0});
    auto* bar = half->AddComponent<Image>();
    bar->color = Color{0, 255, 0, 255};
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.5f;
    engine.Step(0.016);

    sb::testing::ScratchFolder scratch;  // a folder of its own: suites run side by side on one machine
    auto file = scratch.path() / "shot.png";
    // Both images are plain colours without a sprite, so the resolver can answer with an empty
    // path.
    ASSERT_TRUE(sdl::SaveScreenshot(engine, file.string(), [](const std::string&) { return ""; }));
    SDL_Surface* s = IMG_Load(file.string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 270);
    EXPECT_EQ(s->h, 480);
    EXPECT_EQ(pixel(s, 135, 480 - 50), (Color{255, 0, 0, 255}));
    EXPECT_EQ(pixel(s, 5, 5), (Color{0, 0, 255, 255}));
    EXPECT_EQ(pixel(s, 135 - 50, 80), (Color{0, 255, 0, 255})) << "left half of the bar is filled";
    EXPECT_EQ(pixel(s, 135 + 50, 80), (Color{0, 0, 255, 255})) << "right half is not";
    SDL_FreeSurface(s);
    std::filesystem::remove(file);
}

TEST(Screenshot, UnwritableFileIsReportedNotCrashed) {
    Engine engine;
    engine.SetScreenSize({64, 64});
    EXPECT_FALSE(sdl::SaveScreenshot(engine, "/nonexistent-folder/x.png",
                                     [](const std::string&) { return ""; }));
}

}  // namespace
