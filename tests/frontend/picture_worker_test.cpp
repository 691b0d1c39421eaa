// Pictures rasterised without a thread (the browser build): nothing happens until Pump, which
// moves on every call however short its time (an SVG a band of rows at a time), and hands
// them over as the worker threads do; the bands put together are the picture drawn in one go.
// Urgent pictures go first; two threads hand over each picture once.
#include "frontend/sdl/picture_worker.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/sdl/svg_bands.h"

namespace {

using sb::sdl::PictureWorker;
using sb::sdl::Raster;
using sb::sdl::SvgBands;

const std::string kContent = std::string(STAGEBOOK_CONTENT_DIR) + "/";

SDL_Surface* inOneGo(const std::string& file, int width) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    return s;
}

// The mean difference of a channel (of 255) and the share of pixels off by more than 16.
struct Difference {
    double mean = 0, off = 0;
};
Difference compare(SDL_Surface* a, SDL_Surface* b) {
    SDL_Surface* x = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* y = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
    double sum = 0;
    long off = 0;
    for (int row = 0; row < x->h; ++row) {
        const auto* p = static_cast<const Uint8*>(x->pixels) + row * x->pitch;
        const auto* q = static_cast<const Uint8*>(y->pixels) + row * y->pitch;
        for (int col = 0; col < x->w; ++col) {
            int worst = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(p[col * 4 + k] - q[col * 4 + k]);
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > 16) ++off;
        }
    }
    const double pixels = static_cast<double>(x->w) * x->h;
    SDL_FreeSurface(x);
    SDL_FreeSurface(y);
    return {sum / (pixels * 4), off / pixels};
}

}  // namespace

TEST(PictureWorker, WithoutAThreadPumpMovesOnEveryCallAndHandsThePicturesOver) {
    const std::string folder = kContent + "BGS/";
    PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, true);
    worker.Request("a", folder + "BOSTON.svg", 270);
    worker.Request("b", folder + "CAFEB.svg", 270);
    worker.Request("c", kContent + "no-such-picture.svg", 270);
    EXPECT_TRUE(worker.Requested("a"));
    EXPECT_TRUE(worker.TakeFinished().empty()) << "no thread rasterises by itself";
    int calls = 1;
    while (worker.Pump(0.0)) ++calls;  // no time at all: one band a call
    EXPECT_GT(calls, 10) << "the backgrounds are drawn a few rows a call";
    EXPECT_FALSE(worker.Pump(0.0)) << "nothing left";
    auto done = worker.TakeFinished();
    ASSERT_EQ(done.size(), 3u);
    for (auto& r : done) {
        EXPECT_EQ(r.loaded, r.key != "c") << r.key;
        EXPECT_EQ(r.surface != nullptr, r.key != "c") << r.key;
        if (r.surface) SDL_FreeSurface(r.surface);
    }
    EXPECT_FALSE(worker.Requested("a"));
}

// A picture a frame waits for goes before those asked for ahead, and one asked for ahead
// that a frame now waits for is moved up; the rest keep their order.
TEST(PictureWorker, AnUrgentPictureIsRasterisedBeforeThoseAskedForAhead) {
    using sb::sdl::PictureWorker;
    const std::string folder = std::string(STAGEBOOK_CONTENT_DIR) + "/BGS/";
    PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, true);
    worker.Request("ahead1", folder + "BOSTON.svg", 60);
    worker.Request("ahead2", folder + "CAFEB.svg", 60);
    worker.Request("ahead3", folder + "BANK.svg", 60);
    worker.Request("now", folder + "BOSTON.svg", 61, true);
    worker.Request("ahead3", folder + "BANK.svg", 60, true);
    worker.Request("ahead1", folder + "BOSTON.svg", 60);  // asked again, not urgent: stays
    std::vector<std::string> order;
    while (worker.Pump(0.0)) {
    }
    for (auto& r : worker.TakeFinished()) {
        order.push_back(r.key);
        if (r.surface) SDL_FreeSurface(r.surface);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"now", "ahead3", "ahead1", "ahead2"}));
}

// With two threads, every picture asked for is handed over once, whether the caller waits
// for it (begun or not) or takes it when done.
TEST(PictureWorker, TwoThreadsHandOverEveryPictureOnce) {
    using sb::sdl::PictureWorker;
    const std::string folder = std::string(STAGEBOOK_CONTENT_DIR) + "/BGS/";
    PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, false, 2);
    const std::vector<std::string> files = {"BOSTON",      "CAFEB",    "BANK",  "BOSTONNIGHT",
                                            "COFFEEPLACE", "FOODFEST", "FSTORE"};
    for (std::size_t i = 0; i < files.size(); ++i)
        worker.Request(files[i], folder + files[i] + ".svg", 200, i == 3);
    std::map<std::string, int> handed;
    auto count = [&handed](sb::sdl::Raster& r) {
        EXPECT_TRUE(r.loaded) << r.key;
        ++handed[r.key];
        if (r.surface) SDL_FreeSurface(r.surface);
    };
    for (const std::string& key : {std::string("FSTORE"), std::string("BOSTON")}) {
        if (!worker.Requested(key)) continue;  // already handed over with another
        std::vector<sb::sdl::Raster> others;
        sb::sdl::Raster r = worker.Wait(key, others);
        count(r);
        for (auto& o : others) count(o);
    }
    for (int i = 0; i < 500 && handed.size() < files.size(); ++i) {
        for (auto& r : worker.TakeFinished()) count(r);
        SDL_Delay(5);
    }
    EXPECT_EQ(handed.size(), files.size());
    for (auto& [key, n] : handed) EXPECT_EQ(n, 1) << key;
}

// Every background and a character's parts: the bands, however thin, make the picture the
// rasteriser draws in one go. Rounding at a band's edge may change a pixel's coverage a
// little: with bands of 4 rows (far thinner than a frame's) a few pixels in a thousand move
// by more than 16 of 255, and the mean by a tenth.
TEST(SvgBands, TheBandsPutTogetherAreThePictureDrawnInOneGo) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kContent + "BGS"))
        if (e.path().extension() == ".svg") files.push_back(e.path().string());
    for (const char* part : {"head.svg", "body_default.svg", "hair_back_0.svg"})
        files.push_back(kContent + "characters/Emma/" + part);
    ASSERT_GT(files.size(), 20u);
    for (const std::string& file : files) {
        for (const auto& [width, step] : {std::pair{160, 0.0}, std::pair{333, 0.0005}}) {
            SCOPED_TRACE(file + " at " + std::to_string(width));
            std::optional<SvgBands> bands = SvgBands::Open(file, width);
            ASSERT_TRUE(bands) << "the game's pictures can all be drawn in bands";
            int steps = 0;
            while (!bands->Step(step)) ++steps;
            EXPECT_GT(steps, step == 0.0 ? 2 : 0);
            SDL_Surface* got = bands->Take();
            SDL_Surface* want = inOneGo(file, width);
            ASSERT_NE(got, nullptr);
            ASSERT_NE(want, nullptr);
            ASSERT_EQ(got->w, want->w);
            ASSERT_EQ(got->h, want->h);
            const Difference d = compare(got, want);
            EXPECT_LT(d.mean, 0.25);
            EXPECT_LT(d.off, 0.005);
            SDL_FreeSurface(got);
            SDL_FreeSurface(want);
        }
    }
}

// Every SVG of the game can be cut into bands, so none stops the browser's page for long.
TEST(SvgBands, EveryPictureOfTheGameCanBeDrawnInBands) {
    int count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kContent)) {
        if (e.path().extension() != ".svg") continue;
        EXPECT_TRUE(SvgBands::Open(e.path().string(), 32)) << e.path();
        ++count;
    }
    EXPECT_GT(count, 200);
}

// A view the bands cannot cut is drawn in one go: Open says so, and the worker still hands
// the picture over.
TEST(SvgBands, AViewThatCannotBeCutIsDrawnInOneGo) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("svg-bands-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string shape = R"(<rect x="10" y="10" width="80" height="40" fill="#c33"/></svg>)";
    struct Case {
        const char* name;
        std::string root;
        bool bands;
    };
    const std::vector<Case> cases = {
        {"plain",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 60" width="100" height="60">)",
         true},
        {"single quotes, px, half size",
         R"(<?xml version="1.0"?><svg width='50px' height='30px' viewBox='0,0,100,60'>)", true},
        {"no viewBox", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="60">)",
         false},
        {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 60">)", false},
        {"other units", R"(<svg viewBox="0 0 100 60" width="10cm" height="6cm">)", false},
        {"other proportions", R"(<svg viewBox="0 0 100 60" width="100" height="100">)", false},
        {"aspect rule",
         R"(<svg viewBox="0 0 100 60" width="100" height="60" preserveAspectRatio="none">)", false},
        {"a gradient over its shape's box",
         R"(<svg viewBox="0 0 100 60" width="100" height="60"><linearGradient id="g" x1="0%" y2="100%"><stop offset="50%" stop-color="#fff"/></linearGradient>)",
         true},
        {"a stroke in percent of the view",
         R"(<svg viewBox="0 0 100 60" width="100" height="60"><rect width="10" height="10" stroke-width="5%"/>)",
         false},
        {"a gradient in the view's units",
         R"(<svg viewBox="0 0 100 60" width="100" height="60"><radialGradient id="g" gradientUnits="userSpaceOnUse" cx="50%"/>)",
         false},
        {"a style sheet with percent",
         R"(<svg viewBox="0 0 100 60" width="100" height="60"><style>rect { stroke-width: 5% }</style>)",
         false},
        {"no root", "<html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            (folder / (std::string("p") + std::to_string(&c - cases.data()) + ".svg")).string();
        std::ofstream(file) << c.root << shape;
        EXPECT_EQ(SvgBands::Open(file, 90).has_value(), c.bands);
        if (std::string(c.name) == "no root") continue;
        PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, true);
        worker.Request("p", file, 90);
        while (worker.Pump(0.0)) {
        }
        auto done = worker.TakeFinished();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_TRUE(done[0].loaded);
        EXPECT_NE(done[0].surface, nullptr);
        if (done[0].surface) SDL_FreeSurface(done[0].surface);
    }
    EXPECT_FALSE(SvgBands::Open((folder / "missing.svg").string(), 90));
    EXPECT_FALSE(SvgBands::Open(kContent + "BGS/BOSTON.svg", 0))
        << "no width: the picture's own size";
    std::filesystem::remove_all(folder);
}

// A frame that must have a picture being drawn in bands gets it at once, whole.
TEST(PictureWorker, WaitingForAPictureHalfDrawnInBandsFinishesIt) {
    const std::string file = kContent + "BGS/BOSTON.svg";
    PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, true);
    worker.Request("bg", file, 400);
    worker.Request("next", kContent + "BGS/CAFEB.svg", 100);
    ASSERT_TRUE(worker.Pump(0.0));
    ASSERT_TRUE(worker.Pump(0.0));
    std::vector<Raster> others;
    Raster r = worker.Wait("bg", others);
    EXPECT_TRUE(others.empty());
    ASSERT_TRUE(r.loaded);
    ASSERT_NE(r.surface, nullptr);
    Raster want = sb::sdl::RasterisePicture("bg", file, 400, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(want.surface, nullptr);
    EXPECT_EQ(r.fullW, want.fullW);
    EXPECT_EQ(r.fullH, want.fullH);
    ASSERT_EQ(r.surface->w, want.surface->w);
    ASSERT_EQ(r.surface->h, want.surface->h);
    EXPECT_LT(compare(r.surface, want.surface).mean, 0.05);
    SDL_FreeSurface(r.surface);
    SDL_FreeSurface(want.surface);
    EXPECT_FALSE(worker.Requested("bg"));
    EXPECT_TRUE(worker.Requested("next"));
    while (worker.Pump(0.0)) {
    }
    auto done = worker.TakeFinished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].key, "next");
    if (done[0].surface) SDL_FreeSurface(done[0].surface);
}

// Between frames the worker hands over what the thread's rasteriser makes of a picture: the
// same trim (found band by band), opacity and pixels, for backgrounds and a figure's layers.
TEST(PictureWorker, BetweenFramesTheRastersAreTheThreadsTrimmedAlike) {
    const std::vector<std::pair<std::string, int>> pictures = {
        {"BGS/BOSTON.svg", 400},
        {"characters/Emma/hair_back_0.svg", 300},
        {"characters/Emma/head.svg", 300},
        {"characters/Emma/face_normal_talk.svg", 301},
    };
    PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, true);
    for (const auto& [file, width] : pictures) worker.Request(file, kContent + file, width);
    while (worker.Pump(0.001)) {
    }
    std::vector<Raster> done = worker.TakeFinished();
    ASSERT_EQ(done.size(), pictures.size());
    for (Raster& got : done) {
        SCOPED_TRACE(got.key);
        int width = 0;
        for (const auto& [file, w] : pictures)
            if (file == got.key) width = w;
        Raster want =
            sb::sdl::RasterisePicture(got.key, kContent + got.key, width, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(got.loaded);
        ASSERT_NE(got.surface, nullptr);
        ASSERT_NE(want.surface, nullptr);
        EXPECT_EQ(got.opaque, want.opaque);
        EXPECT_EQ(got.fullW, want.fullW);
        EXPECT_EQ(got.fullH, want.fullH);
        // A band's edge may give a pixel at the trim's border a trace of coverage or take it.
        EXPECT_NEAR(got.cropX, want.cropX, 1);
        EXPECT_NEAR(got.cropY, want.cropY, 1);
        EXPECT_NEAR(got.surface->w, want.surface->w, 2);
        EXPECT_NEAR(got.surface->h, want.surface->h, 2);
        if (got.surface->w == want.surface->w && got.surface->h == want.surface->h) {
            // The bands' heights follow the time the last ones took, so where a picture is
            // cut changes with the machine's load, and with it the rounding at the cuts: a
            // few faint seams, never a picture that differs.
            const Difference d = compare(got.surface, want.surface);
            EXPECT_LT(d.mean, 0.5);
            EXPECT_LT(d.off, 0.02);
        }
        SDL_FreeSurface(got.surface);
        SDL_FreeSurface(want.surface);
    }
}
