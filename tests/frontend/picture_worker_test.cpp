// Pictures rasterised without a thread (the browser build): nothing happens until Pump, which
// does at least one picture a call however short its time, and hands them over as the
// worker thread does.
#include "frontend/sdl/picture_worker.h"

#include <gtest/gtest.h>

#include <string>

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
