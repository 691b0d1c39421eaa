// The window over the real game, on SDL's offscreen video driver: a still screen is not
// drawn again frame after frame, a tap that changes it is, and a script played in the
// window draws its frames within the texture budget.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/play_session.h"
#include "frontend/sdl/frontend.h"
#include "platform/core/engine.h"

using namespace sb;

namespace {

// The software renderer, as on a machine without a GPU: the offscreen driver's GL stands
// in for nothing here.
struct SoftwareRenderer {
    SoftwareRenderer() { SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software"); }
    ~SoftwareRenderer() { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }
};

PlaySession::Options sessionOptions() {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.warmUpSeconds = 0;
    return o;
}

TEST(Window, AStillScreenIsNotDrawnAgainAndATapThatChangesItIs) {
    SoftwareRenderer software;
    PlaySession session(sessionOptions());
    ASSERT_TRUE(session.ok()) << session.error();
    sdl::Window window(session.engine(), sdl::ContentResolver(), {});
    ASSERT_TRUE(window.ok());
    session.SetFrameStep([&](double dt) { window.Frame(dt); });
    std::string error;
    // The start-up ad counts down its seconds on screen; the home screen under it, once
    // its native ad has come, is still.
    for (const char* c : {"wait 0.5", "close-ad", "wait 4"})
        ASSERT_TRUE(session.Run(c, error)) << c;
    const sdl::FrameStats settled = window.Stats();
    EXPECT_GT(settled.framesDrawn, 0);

    ASSERT_TRUE(session.Run("wait 1", error));
    sdl::FrameStats still = window.Stats();
    EXPECT_EQ(still.frames - settled.frames, 60);
    EXPECT_EQ(still.framesDrawn, settled.framesDrawn) << "nothing on screen changed";

    ASSERT_TRUE(session.Run("press Play", error));  // the chapter list opens
    // Drawn once its new pictures are rasterised: the frames before are held back.
    ASSERT_TRUE(session.Run("wait 0.5", error));
    EXPECT_GT(window.Stats().framesDrawn, still.framesDrawn);
    session.SetFrameStep({});
}

TEST(Window, AScriptPlayedInTheWindowKeepsItsTexturesWithinTheBudget) {
    SoftwareRenderer software;
    PlaySession session(sessionOptions());
    ASSERT_TRUE(session.ok()) << session.error();
    sdl::WindowOptions options;
    options.textureBudget = 16u << 20;
    options.keepFrameTimes = true;
    sdl::Window window(session.engine(), sdl::ContentResolver(), options);
    ASSERT_TRUE(window.ok());
    session.SetFrameStep([&](double dt) { window.Frame(dt); });
    std::string error;
    // Two locations and their characters, the chapter list and the story screen.
    for (const char* c : {"wait 0.5", "close-ad", "press Play", "press Play", "wait 1.5",
                          "close-ad", "wait 2", "go NoteScene", "wait 1.5", "close-ad", "wait 2"})
        ASSERT_TRUE(session.Run(c, error)) << c << ": " << error;
    session.SetFrameStep({});
    const sdl::FrameStats s = window.Stats();
    EXPECT_GT(s.peakTextureBytes, 1u << 20);
    EXPECT_LE(s.peakTextureBytes, options.textureBudget);
    EXPECT_GT(s.peakRssBytes, 0u);
    EXPECT_GT(s.p99Ms, 0);
    EXPECT_NE(s.Report().find("frames drawn: "), std::string::npos);
    EXPECT_LE(s.slowDrawnFrames, s.framesDrawn);
    EXPECT_NE(s.Report().find("drawn frames over 33.3 ms: " + std::to_string(s.slowDrawnFrames)),
              std::string::npos);
}

TEST(Window, AResizedWindowLaysTheGameOutForItsShapeAndTapsLandOnWhatItShows) {
    SoftwareRenderer software;
    PlaySession session(sessionOptions());
    ASSERT_TRUE(session.ok()) << session.error();
    sdl::WindowOptions options;
    options.width = 540;
    options.height = 960;
    sdl::Window window(session.engine(), sdl::ContentResolver(), options);
    ASSERT_TRUE(window.ok());
    session.SetFrameStep([&](double dt) { window.Frame(dt); });
    std::string error;
    for (const char* c : {"wait 0.5", "press X", "wait 0.5"})
        ASSERT_TRUE(session.Run(c, error)) << c;
    EXPECT_EQ(session.engine().screenSize().x, 1080);

    // A tablet's shape, then back to a phone's, then a shape in between.
    struct Shape {
        int w, h;
        Vec2 layout;
    } shapes[] = {{600, 800, {1200, 1600}}, {540, 960, {1080, 1920}}, {600, 960, {1200, 1920}}};
    for (const Shape& shape : shapes) {
        SDL_SetWindowSize(window.sdlWindow(), shape.w, shape.h);
        ASSERT_TRUE(session.Run("wait 0.1", error));
        int w = 0, h = 0;
        SDL_GetWindowSize(window.sdlWindow(), &w, &h);
        if (w != shape.w || h != shape.h) GTEST_SKIP() << "the video driver keeps its window size";
        EXPECT_EQ(session.engine().screenSize().x, shape.layout.x) << shape.w << "x" << shape.h;
        EXPECT_EQ(session.engine().screenSize().y, shape.layout.y) << shape.w << "x" << shape.h;
        EXPECT_EQ(session.engine().sceneLayoutSize().x, shape.layout.x);
    }
    // The chapter list opens from Play where the resized home screen shows it.
    ASSERT_TRUE(session.Run("press Play", error)) << error;
    EXPECT_EQ(session.ScreenName(), "chapters") << session.Describe();
    session.SetFrameStep({});
}

TEST(Window, WhereAnyOpenGLWouldRasteriseOnTheProcessorTheWindowDrawsWithSoftware) {
    if (!sdl::NoGraphicsDevice()) GTEST_SKIP() << "this machine has a graphics device";
    PlaySession session(sessionOptions());
    ASSERT_TRUE(session.ok()) << session.error();
    // No renderer asked for: the window chooses.
    sdl::Window window(session.engine(), sdl::ContentResolver(), {});
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(window.Stats().renderer, "software");
    EXPECT_NE(window.Stats().Report().find("renderer: software"), std::string::npos);
}

TEST(Window, AnIdleHomeScreenSleepsUntilSomethingComes) {
    SoftwareRenderer software;
    PlaySession session(sessionOptions());
    ASSERT_TRUE(session.ok()) << session.error();
    int frames = 0;
    sdl::WindowOptions options;
    options.beforeFrame = [&frames] {
        ++frames;
        return true;
    };
    sdl::Window window(session.engine(), sdl::ContentResolver(), options);
    ASSERT_TRUE(window.ok());
    session.SetFrameStep([&](double dt) { window.Frame(dt); });
    std::string error;
    for (const char* c : {"wait 0.5", "press X", "wait 4"}) ASSERT_TRUE(session.Run(c, error)) << c;
    session.SetFrameStep({});
    ASSERT_EQ(session.ScreenName(), "home");
    // The loop in real time for 1.5 s, ended by a quit event from outside: at 60 frames a
    // second it would step some 90 frames; still, it steps until it sees nothing is due.
    frames = 0;
    std::thread quit([] {
        SDL_Delay(1500);
        SDL_Event ev{};
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
    });
    window.Run();
    quit.join();
    EXPECT_LT(frames, 60) << "the idle home screen kept the loop stepping";
    EXPECT_GE(frames, 1);
}

}  // namespace
