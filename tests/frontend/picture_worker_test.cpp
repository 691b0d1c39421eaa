// Pictures rasterised without a thread (the browser build): nothing happens until Pump, which
// does at least one picture a call however short its time, and hands them over as the
// worker threads do; urgent pictures first; two threads hand over each picture once.
#include "frontend/sdl/picture_worker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(PictureWorker, WithoutAThreadPumpRasterisesOnePictureAtLeastACall) {
    using sb::sdl::PictureWorker;
    const std::string folder = std::string(STAGEBOOK_CONTENT_DIR) + "/BGS/";
    PictureWorker worker(SDL_PIXELFORMAT_ARGB8888, true);
    worker.Request("a", folder + "BOSTON.svg", 270);
    worker.Request("b", folder + "CAFEB.svg", 270);
    EXPECT_TRUE(worker.Requested("a"));
    EXPECT_TRUE(worker.TakeFinished().empty()) << "no thread rasterises by itself";
    EXPECT_TRUE(worker.Pump(0.0)) << "one picture done, one still queued";
    EXPECT_FALSE(worker.Pump(0.0));
    EXPECT_FALSE(worker.Pump(0.0)) << "nothing left";
    auto done = worker.TakeFinished();
    ASSERT_EQ(done.size(), 2u);
    for (auto& r : done) {
        EXPECT_TRUE(r.loaded) << r.key;
        EXPECT_NE(r.surface, nullptr) << r.key;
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
