// Drawing with the scene renderer on a software renderer: pictures rasterised at the size
// they are drawn, transparent margins left out without moving what shows, nothing drawn
// again when nothing changed, and nothing loaded under an opaque full-screen panel.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "frontend/sdl/scene_renderer.h"
#include "platform/core/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// A picture declaring 2000 by 2000 pixels: a red square in the middle of its top right
// quarter, transparent elsewhere.
constexpr const char* kMarkSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2000 2000" width="2000" height="2000">)"
    R"(<rect x="1200" y="200" width="600" height="600" fill="#ff0000"/></svg>)";
constexpr const char* kSolidSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">)"
    R"(<rect x="0" y="0" width="100" height="100" fill="#00ff00"/></svg>)";

class SceneRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.Write("mark.svg", kMarkSvg);
        folder_.Write("solid.svg", kSolidSvg);
        engine_.SetScreenSize({200, 200});
        engine_.CreateObject("Main Camera")->AddComponent<Camera>()->background =
            Color{0, 0, 255, 255};
        canvas_ = engine_.CreateObject("Canvas");
        canvas_->AddComponent<Canvas>();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
        sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdlRenderer_, nullptr);
        scene_ = std::make_unique<sdl::SceneRenderer>(
            sdlRenderer_, [this](const std::string& p) { return (folder_.path() / p).string(); });
        engine_.Step(0.016);
    }
    void TearDown() override {
        scene_.reset();
        SDL_DestroyRenderer(sdlRenderer_);
        SDL_FreeSurface(surface_);
    }
    Image* picture(const std::string& name, const std::string& file, int declared, Vec2 centre,
                   Vec2 size) {
        SceneObject* o = canvas_->AddChild(name);
        o->SetSize(size);
        o->SetPosition({centre.x, centre.y, 0});
        auto* img = o->AddComponent<Image>();
        img->sprite = std::make_shared<Sprite>(Sprite{file, declared, declared});
        return img;
    }
    Color pixel(int x, int yFromTop) {
        SDL_RenderPresent(sdlRenderer_);
        auto* p = static_cast<Uint8*>(surface_->pixels) + yFromTop * surface_->pitch + x * 4;
        return Color{p[0], p[1], p[2], p[3]};
    }

    sb::testing::ScratchFolder folder_;
    Engine engine_;
    SceneObject* canvas_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<sdl::SceneRenderer> scene_;
};

const Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

TEST_F(SceneRendererTest, APictureIsRasterisedAtItsDrawnSizeAndItsMarginsAreLeftOut) {
    picture("Mark", "mark.svg", 2000, {100, 100}, {200, 200});
    scene_->Draw(engine_);
    // At its declared size the picture would take 16 MB; drawn at 200 pixels, and with only
    // its red square kept, it takes a few kilobytes.
    EXPECT_GT(scene_->textureBytes(), 0u);
    EXPECT_LT(scene_->textureBytes(), 20'000u);
    // The square covers x 120..180 and y 20..80 from the top, where the whole picture puts it.
    EXPECT_EQ(pixel(150, 50), kRed);
    EXPECT_EQ(pixel(125, 25), kRed);
    EXPECT_EQ(pixel(175, 75), kRed);
    EXPECT_EQ(pixel(110, 50), kBlue);
    EXPECT_EQ(pixel(150, 90), kBlue);
    EXPECT_EQ(pixel(50, 150), kBlue);
}

// A picture of the interface that covers a quarter of the screen or more (a screen's
// background) is rasterised at its very size on screen, so it is copied without a scaling
// pass; a small one at the nearest quarter octave up, which its next sizes share.
TEST_F(SceneRendererTest, ALargeInterfacePictureIsRasterisedAtItsSizeOnScreen) {
    struct Case {
        float side;
        int rasterSide;
    };
    for (Case c : {Case{150, 150}, Case{110, 110}, Case{40, 42}}) {
        SCOPED_TRACE(c.side);
        Image* img = picture("Solid", "solid.svg", 100, {100, 100}, {c.side, c.side});
        scene_->Draw(engine_);
        EXPECT_EQ(scene_->textureBytes(),
                  static_cast<std::size_t>(c.rasterSide * c.rasterSide * 4));
        EXPECT_EQ(pixel(100, 100), kGreen);
        img->gameObject()->Destroy();
        engine_.Step(0.016);
        scene_->Invalidate(true);  // forget the rasters
    }
}

TEST_F(SceneRendererTest, AHorizontalFillCutsTheTrimmedPictureWhereTheWholeOneWouldBeCut) {
    Image* img = picture("Mark", "mark.svg", 2000, {100, 100}, {200, 200});
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.75f;  // up to x 150: the left half of the square
    scene_->Draw(engine_);
    EXPECT_EQ(pixel(140, 50), kRed);
    EXPECT_EQ(pixel(160, 50), kBlue);
}

TEST_F(SceneRendererTest, NothingIsDrawnAgainUntilTheSceneChangesOrIsInvalidated) {
    SceneObject* o = canvas_->AddChild("Label");
    o->SetSize({180, 60});
    o->SetPosition({100, 100, 0});
    auto* text = o->AddComponent<Text>();
    text->SetText("Hello");
    EXPECT_TRUE(scene_->DrawIfChanged(engine_));
    EXPECT_FALSE(scene_->DrawIfChanged(engine_));
    engine_.Step(0.016);
    EXPECT_FALSE(scene_->DrawIfChanged(engine_)) << "a frame in which nothing changed";
    text->Append("!");
    EXPECT_TRUE(scene_->DrawIfChanged(engine_)) << "typing changes the text";
    o->SetPosition({100, 90, 0});
    EXPECT_TRUE(scene_->DrawIfChanged(engine_)) << "a moved element";
    text->color.a = 128;
    EXPECT_TRUE(scene_->DrawIfChanged(engine_)) << "a fading element";
    scene_->Invalidate();
    EXPECT_TRUE(scene_->DrawIfChanged(engine_)) << "the window lost its picture";
}

TEST_F(SceneRendererTest, WhatLiesUnderAnOpaqueFullScreenPanelIsNotEvenLoaded) {
    picture("Under", "mark.svg", 2000, {100, 100}, {200, 200});
    SceneObject* cover = canvas_->AddChild("BlackScreen");
    cover->SetSize({200, 200});
    cover->SetPosition({100, 100, 0});
    cover->AddComponent<Image>()->color = Color{0, 0, 0, 255};
    scene_->Draw(engine_);
    EXPECT_EQ(scene_->textureBytes(), 0u);
    EXPECT_EQ(pixel(150, 50), (Color{0, 0, 0, 255}));

    // An opaque full-screen picture hides what is under it too; a translucent one does not.
    cover->SetActive(false);
    Image* solid = picture("Solid", "solid.svg", 100, {100, 100}, {200, 200});
    scene_->Draw(engine_);
    std::size_t solidOnly = scene_->textureBytes();
    EXPECT_EQ(pixel(150, 50), kGreen);
    solid->color.a = 200;
    scene_->Draw(engine_);
    EXPECT_GT(scene_->textureBytes(), solidOnly) << "the picture under it is drawn now";
}

// As a window draws: what an opaque cover hides (the next place behind the splash) is
// rasterised on the worker while the cover shows, so the frame that uncovers it is drawn at
// once; a frame whose new picture is not ready is held back, never drawn without it.
TEST_F(SceneRendererTest, PicturesUnderACoverAreReadyWhenItGoesAndNoFrameShowsWithoutThem) {
    picture("Under", "mark.svg", 2000, {100, 100}, {200, 200});
    SceneObject* cover = canvas_->AddChild("Splash");
    cover->SetSize({200, 200});
    cover->SetPosition({100, 100, 0});
    cover->AddComponent<Image>()->color = Color{0, 0, 0, 255};
    ASSERT_TRUE(scene_->DrawIfChanged(engine_));
    for (int i = 0; i < 200 && scene_->textureBytes() == 0; ++i) {
        SDL_Delay(10);
        scene_->DrawIfChanged(engine_);
    }
    EXPECT_GT(scene_->textureBytes(), 0u) << "rasterised while covered";
    EXPECT_EQ(pixel(150, 50), (Color{0, 0, 0, 255}));
    const std::int64_t held = scene_->heldFrames();
    cover->SetActive(false);
    EXPECT_TRUE(scene_->DrawIfChanged(engine_));
    EXPECT_EQ(scene_->heldFrames(), held);
    EXPECT_EQ(pixel(150, 50), kRed);

    // A new picture: each frame either waits for it or shows it, never the frame without it.
    picture("Solid", "solid.svg", 100, {100, 100}, {200, 200});
    bool drawn = false;
    for (int i = 0; i < 200 && !drawn; ++i) {
        drawn = scene_->DrawIfChanged(engine_);
        if (!drawn) SDL_Delay(10);
        EXPECT_EQ(pixel(150, 50), drawn ? kGreen : kRed);
    }
    EXPECT_TRUE(drawn);
}

// A location's background is the largest picture and goes as soon as no frame draws it; one
// that the splash hides must still stay while the splash shows, every frame of it, and not
// be rasterised again and again behind it.
TEST_F(SceneRendererTest, ALargeWorldPictureUnderACoverStaysWhileTheCoverShows) {
    constexpr const char* kWide =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1100 1000" width="1100" )"
        R"(height="1000"><rect width="1100" height="1000" fill="#00ff00"/></svg>)";
    folder_.Write("wide.svg", kWide);
    // 20 pixels a unit on a 200 pixel screen: drawn at 1100 by 1000, a raster of 4.4 MB.
    auto* stage = engine_.CreateObject("Background")->AddComponent<SpriteRenderer>();
    stage->sprite = std::make_shared<Sprite>(Sprite{"wide.svg", 1100, 1000});
    stage->pixelsPerUnit = 20;
    SceneObject* cover = canvas_->AddChild("Splash");
    cover->SetSize({200, 200});
    cover->SetPosition({100, 100, 0});
    cover->AddComponent<Image>()->color = Color{0, 0, 0, 255};
    SceneObject* label = canvas_->AddChild("Percent");
    label->SetSize({180, 60});
    label->SetPosition({100, 100, 0});
    auto* percent = label->AddComponent<Text>();
    constexpr std::size_t kWideBytes = 1100u * 1000u * 4u;
    int frame = 0;
    auto nextFrame = [&] {
        percent->SetText(std::to_string(++frame) + " %");  // the splash changes every frame
        return scene_->DrawIfChanged(engine_);
    };
    for (int i = 0; i < 300 && scene_->textureBytes() < kWideBytes; ++i) {
        nextFrame();
        SDL_Delay(10);
    }
    ASSERT_GE(scene_->textureBytes(), kWideBytes) << "rasterised behind the cover";
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(nextFrame());
        EXPECT_GE(scene_->textureBytes(), kWideBytes) << "dropped behind the cover at frame " << i;
    }
    const std::int64_t held = scene_->heldFrames();
    cover->SetActive(false);
    percent->SetText("");
    EXPECT_TRUE(scene_->DrawIfChanged(engine_));
    EXPECT_EQ(scene_->heldFrames(), held) << "ready when the cover went";
    EXPECT_EQ(pixel(100, 100), kGreen);
}

// A picture the game expects to show soon on a renderer that does not show yet (a character
// before it comes on) is rasterised while the scene shows other things, and the frame it
// comes on in is drawn at once.
TEST_F(SceneRendererTest, APictureAskedForAheadIsReadyTheFrameItShows) {
    SceneObject* o = engine_.CreateObject("Character", nullptr, false);
    auto* part = o->AddComponent<SpriteRenderer>();
    part->sprite = std::make_shared<Sprite>(Sprite{"solid.svg", 100, 100});
    part->pixelsPerUnit = 20;  // 100 pixels on the 200 pixel screen
    engine_.SetPicturesAhead({{part, part->sprite}});
    SceneObject* label = canvas_->AddChild("Line");
    label->SetSize({180, 60});
    label->SetPosition({100, 30, 0});
    auto* line = label->AddComponent<Text>();
    int frame = 0;
    for (int i = 0; i < 300 && scene_->textureBytes() < 100u * 100u * 4u; ++i) {
        line->SetText(std::to_string(++frame));  // the passage before it types
        scene_->DrawIfChanged(engine_);
        SDL_Delay(5);
    }
    ASSERT_GE(scene_->textureBytes(), 100u * 100u * 4u) << "rasterised before it shows";
    const std::int64_t held = scene_->heldFrames();
    o->SetActive(true);
    EXPECT_TRUE(scene_->DrawIfChanged(engine_));
    EXPECT_EQ(scene_->heldFrames(), held);
    EXPECT_EQ(pixel(100, 100), kGreen);
    o->Destroy();
    engine_.Step(0.016);
    EXPECT_TRUE(engine_.picturesAhead().empty()) << "a renderer that goes leaves the list";
}

TEST_F(SceneRendererTest, RoundedPanelsFillTheirBodyAndLeaveTheCornersOut) {
    SceneObject* o = canvas_->AddChild("Button");
    o->SetSize({160, 100});
    o->SetPosition({100, 100, 0});  // x 20..180, y 50..150 from the top
    auto* img = o->AddComponent<Image>();
    img->color = kRed;
    img->cornerRadius = 30;
    scene_->Draw(engine_);
    for (auto [x, y] :
         {std::pair{100, 100}, {21, 100}, {178, 100}, {100, 51}, {100, 148}, {32, 62}, {168, 138}})
        EXPECT_EQ(pixel(x, y), kRed) << x << "," << y;
    for (auto [x, y] : {std::pair{21, 51}, {178, 51}, {21, 148}, {178, 148}})
        EXPECT_EQ(pixel(x, y), kBlue) << "corner " << x << "," << y;
}

// A translucent panel on a window scaled to 1.5 and 1.25 output pixels a point: every pixel
// of it is blended once, none twice (a darker seam) and none left out (a lighter one),
// whatever its corners' radius; the corners stay out.
TEST_F(SceneRendererTest, ATranslucentRoundedPanelShowsNoSeamsOnAScaledWindow) {
    struct Case {
        int outputSide;
        float radius;
    };
    SceneObject* o = canvas_->AddChild("TextBox");
    o->SetSize({160, 100});
    o->SetPosition({100, 100, 0});  // x 20..180, y 50..150 from the top
    auto* img = o->AddComponent<Image>();
    img->color = Color{255, 0, 0, 128};
    for (Case c : {Case{300, 30}, Case{250, 12.5f}, Case{300, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.outputSide << " pixels, radius " << c.radius);
        img->cornerRadius = c.radius;
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, c.outputSide, c.outputSide, 32,
                                                          SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(out);
        ASSERT_NE(r, nullptr);
        SDL_RenderSetLogicalSize(r, 200, 200);
        {
            sdl::SceneRenderer scaled(
                r, [this](const std::string& p) { return (folder_.path() / p).string(); });
            scaled.Draw(engine_);
            SDL_RenderPresent(r);
        }
        const float k = static_cast<float>(c.outputSide) / 200;
        auto at = [&](int x, int y) {
            auto* p = static_cast<Uint8*>(out->pixels) + y * out->pitch + x * 4;
            return Color{p[0], p[1], p[2], p[3]};
        };
        const Color body = at(static_cast<int>(100 * k), static_cast<int>(100 * k));
        EXPECT_NE(body, kBlue);
        EXPECT_NE(body, kRed);
        // Every pixel of the panel but its corners' squares, one pixel in from its edges.
        const int x0 = static_cast<int>(std::ceil(20 * k)) + 1, x1 = static_cast<int>(180 * k) - 2;
        const int y0 = static_cast<int>(std::ceil(50 * k)) + 1, y1 = static_cast<int>(150 * k) - 2;
        const int inset = static_cast<int>(std::ceil(c.radius * k)) + 1;
        int odd = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const bool corner =
                    (x < x0 + inset || x > x1 - inset) && (y < y0 + inset || y > y1 - inset);
                if (!corner && !(at(x, y) == body) && ++odd <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs from the body";
            }
        EXPECT_EQ(odd, 0);
        if (c.radius > 5) {
            EXPECT_EQ(at(x0, y0), kBlue) << "top left corner";
            EXPECT_EQ(at(x1, y1), kBlue) << "bottom right corner";
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(out);
    }
}

TEST_F(SceneRendererTest, ATabDrawsAsASpaceNotAsAMissingGlyph) {
    SceneObject* o = canvas_->AddChild("Label");
    o->SetSize({180, 180});
    o->SetPosition({100, 100, 0});
    auto* text = o->AddComponent<Text>();
    text->fontSize = 60;
    text->color = kRed;
    text->SetText("\t\t\t\n\t\t\t");
    scene_->Draw(engine_);
    int inked = 0;
    for (int y = 10; y < 190; y += 2)
        for (int x = 10; x < 190; x += 2) inked += !(pixel(x, y) == kBlue);
    EXPECT_EQ(inked, 0) << "tabs left ink where a space leaves none";
}

}  // namespace
