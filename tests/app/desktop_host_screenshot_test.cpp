// The desktop host's overlays as they are drawn: one picture per state, checked at a few
// points. Set STAGEBOOK_SHOT_DIR to keep the pictures for a look.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/desktop_host.h"
#include "frontend/sdl/frontend.h"
#include "host/ad_manager.h"
#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Picture {
    SDL_Surface* surface = nullptr;
    ~Picture() {
        if (surface) SDL_FreeSurface(surface);
    }
    // y counted from the bottom, like the game's screen positions.
    Color at(float x, float yFromBottom) const {
        int px = static_cast<int>(x), py = surface->h - 1 - static_cast<int>(yFromBottom);
        auto* p = static_cast<Uint8*>(surface->pixels) + py * surface->pitch + px * 4;
        return Color{p[0], p[1], p[2], p[3]};
    }
};

int brightness(Color c) {
    return (c.r + c.g + c.b) / 3;
}

class DesktopHostScreenshotTest : public ::testing::Test {
  protected:
    sb::testing::ScratchFolder scratch_;  // suites run side by side on one machine
    void SetUp() override {
        StaticState::ResetAll();
        engine.SetScreenSize({540, 960});
        // A stand-in for the game beneath: a coloured background and a light panel.
        engine.CreateObject("Main Camera")->AddComponent<Camera>()->background = kGame;
        SceneObject* canvas = engine.CreateObject("GameCanvas");
        canvas->AddComponent<Canvas>();
        SceneObject* box = canvas->AddChild("TextBox");
        box->SetLocalPosition({0, -250, 0});
        box->SetSize({500, 220});
        auto* panel = box->AddComponent<Image>();
        panel->color = Color{230, 225, 215, 255};
        panel->cornerRadius = 18;
        engine.CreateObject("AdManager")->AddComponent<AdManager>();
        host = std::make_unique<DesktopHost>(engine);
        HostChannel::Install(host.get());
        engine.Step(kFrame);
    }
    void TearDown() override {
        host.reset();
        StaticState::ResetAll();
    }

    void run(double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) engine.Step(kFrame);
    }

    void shoot(const std::string& name, Picture& picture) {
        const char* keep = std::getenv("STAGEBOOK_SHOT_DIR");
        std::filesystem::path file =
            std::filesystem::path(keep ? keep : "") / ("stagebook_desktop_host_" + name + ".png");
        if (!keep) file = scratch_.path() / file;
        ASSERT_TRUE(
            sdl::SaveScreenshot(engine, file.string(), [](const std::string&) { return ""; }));
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr);
        picture.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!keep) std::filesystem::remove(file);
    }

    static constexpr Color kGame{40, 44, 70, 255};
    Engine engine;
    std::unique_ptr<DesktopHost> host;
};

TEST_F(DesktopHostScreenshotTest, BannerIsALightStripAlongTheBottom) {
    AdManager::ShowBanner();
    engine.Step(kFrame);
    Picture p;
    shoot("banner", p);
    EXPECT_GT(brightness(p.at(270, 30)), 200) << "inside the strip";
    EXPECT_EQ(p.at(270, 500), kGame) << "the game above it is untouched";
}

TEST_F(DesktopHostScreenshotTest, InterstitialDarkensTheWholeScreen) {
    AdManager::ShowInterstitial();
    engine.Step(kFrame);
    Picture p;
    shoot("interstitial", p);
    for (auto [x, y] : {std::pair{5.f, 5.f}, {535.f, 955.f}, {270.f, 250.f}})
        EXPECT_LT(brightness(p.at(x, y)), 60) << x << "," << y;
    Vec3 close = host->interstitialCloseButton()->gameObject()->position();
    EXPECT_GT(brightness(p.at(close.x - 18, close.y)), brightness(p.at(5, 5)) + 20)
        << "the close control stands out";
}

TEST_F(DesktopHostScreenshotTest, RewardVideoShowsItsProgress) {
    AdManager::CheckIfVideoAvailable();
    run(DesktopHost::kRewardVideoLoadSeconds + 2 * kFrame);
    AdManager::ShowRewardVideo();
    run(DesktopHost::kRewardVideoSeconds / 2);
    Picture p;
    shoot("reward_video", p);
    Vec3 bar = engine.FindObject("ProgressFill")->position();
    float half = engine.FindObject("ProgressFill")->size().x / 2;
    Color done = p.at(bar.x - half / 2, bar.y), left = p.at(bar.x + half / 2, bar.y);
    EXPECT_GT(done.r, 200) << "the played part is filled";
    EXPECT_LT(left.r, 120) << "the rest is not";

    host->WatchRewardVideoToEnd();
    engine.Step(kFrame);
    Picture earned;
    shoot("reward_earned", earned);
    EXPECT_GT(earned.at(bar.x + half / 2, bar.y).r, 200) << "filled to the end";
}

TEST_F(DesktopHostScreenshotTest, NoticeAndBannerTogether) {
    AdManager::ShowBanner();
    HostChannel::Current()->Call("Vibrate", {""});
    engine.Step(kFrame);
    Picture p;
    shoot("notice", p);
    Vec3 notice = engine.FindObject("DesktopNotice")->position();
    EXPECT_NE(p.at(notice.x - 200, notice.y), kGame);
}

}  // namespace
