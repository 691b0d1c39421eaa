// Rasterises pictures on a thread of its own, so that a frame never waits while a large
// picture (a location's background, a character's parts) is drawn from its SVG. What it
// hands back is ready to become a texture: its transparent margins cut off, in the pixel
// format the renderer takes without converting.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontend/sdl/svg_bands.h"

namespace sb::sdl {

// One picture rasterised: the part of a picture of fullW by fullH at (cropX, cropY) that
// has anything to show. `surface` is null when the picture could not be read, and for a
// picture with nothing to show (`loaded` tells them apart).
struct Raster {
    std::string key;
    SDL_Surface* surface = nullptr;
    int fullW = 0, fullH = 0, cropX = 0, cropY = 0;
    bool opaque = false;
    bool loaded = false;
};

// Reads and rasterises `file` (an SVG at `rasterWidth` pixels across; any other picture,
// or rasterWidth 0, at its own size), in `format`. Safe on any thread.
Raster RasterisePicture(const std::string& key, const std::string& file, int rasterWidth,
                        Uint32 format);
// The raster of a picture read into `s` (null: it did not read): trimmed and in `format`.
// Takes `s` over. Where the picture's coverage is `known` it is not looked for again.
Raster FinishRaster(const std::string& key, SDL_Surface* s, Uint32 format,
                    const PictureCoverage* known = nullptr);

// Where the build has no threads (the browser's), pictures are rasterised between frames.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kPicturesBetweenFrames = true;
#else
inline constexpr bool kPicturesBetweenFrames = false;
#endif

// Rasterises on threads of its own (two where the machine has the cores: a character coming
// on stage brings a dozen parts at once), or between frames.
class PictureWorker {
  public:
    // With `betweenFrames`, no thread is started: Pump rasterises what is queued. Without
    // `threads`, as many as the machine spares, at most two.
    explicit PictureWorker(Uint32 format, bool betweenFrames = kPicturesBetweenFrames,
                           int threads = 0);
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Queues a picture unless it is queued, being rasterised or done and not yet taken. An
    // `urgent` one (a frame on screen waits for it) goes before those asked for ahead, and
    // one already queued is moved up.
    void Request(const std::string& key, const std::string& file, int rasterWidth,
                 bool urgent = false);
    bool Requested(const std::string& key) const;
    // The rasters finished since the last call; the caller owns their surfaces.
    std::vector<Raster> TakeFinished();
    // Waits for `key` (rasterising it on this thread when the worker has not begun it) and
    // hands it over; with the rest of what is finished in `others`.
    Raster Wait(const std::string& key, std::vector<Raster>& others);
    // Without a thread, rasterises queued pictures for about this long (one at least, when
    // one is queued; an SVG a band of rows at a time, so a large one is spread over frames).
    // True while pictures remain queued. Does nothing with a thread.
    bool Pump(double seconds);

  private:
    struct Job {
        std::string key, file;
        int rasterWidth = 0;
    };
    struct Banded {
        Job job;
        SvgBands bands;
    };
    void run();
    // Hands over the picture drawn in bands (drawing what is left of it).
    Raster finishBanded();

    const Uint32 format_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    std::set<std::string> known_;  // queued, being rasterised or finished, not yet taken
    std::vector<Raster> finished_;
    std::multiset<std::string> busy_;  // being rasterised
    std::size_t urgent_ = 0;           // urgent jobs at the queue's front
    bool stop_ = false;
    const bool betweenFrames_;
    std::optional<Banded> banded_;  // without a thread: the picture being drawn in bands
    std::vector<std::thread> threads_;
};

}  // namespace sb::sdl
