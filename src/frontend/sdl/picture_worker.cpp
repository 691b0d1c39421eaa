#include "frontend/sdl/picture_worker.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace sb::sdl {
namespace {

PictureCoverage coverage(SDL_Surface* s) {
    PictureCoverage c;
    c.box = {0, 0, s->w, s->h};
    if (!s->format->Amask) {
        c.opaque = true;
        return c;
    }
    if (s->format->BytesPerPixel != 4) return c;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    CoverageScan scan(s->w);
    scan.Rows(s, 0, s->h);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return scan.Result();
}

}  // namespace

Raster RasterisePicture(const std::string& key, const std::string& file, int rasterWidth,
                        Uint32 format) {
    SDL_Surface* s = nullptr;
    if (!file.empty()) {
        if (rasterWidth > 0) {
            if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
                s = IMG_LoadSizedSVG_RW(rw, rasterWidth, 0);
                SDL_RWclose(rw);
            }
        } else {
            s = IMG_Load(file.c_str());
        }
    }
    return FinishRaster(key, s, format);
}

Raster FinishRaster(const std::string& key, SDL_Surface* s, Uint32 format,
                    const PictureCoverage* known) {
    Raster r;
    r.key = key;
    if (!s) return r;
    r.loaded = true;
    r.fullW = s->w;
    r.fullH = s->h;
    // Layered pictures (a character's eyes, lips, hair) are drawn over the whole figure's
    // frame and are mostly transparent: only the part that shows is kept.
    const PictureCoverage cover = known ? *known : coverage(s);
    r.opaque = cover.opaque;
    const bool trim =
        static_cast<long>(cover.box.w) * cover.box.h * 4 < static_cast<long>(s->w) * s->h * 3;
    if (trim) {
        r.opaque = false;
        r.cropX = cover.box.x;
        r.cropY = cover.box.y;
        if (cover.box.w > 0 && cover.box.h > 0) {
            if (SDL_Surface* part =
                    SDL_CreateRGBSurfaceWithFormat(0, cover.box.w, cover.box.h, 32, format)) {
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(s, &cover.box, part, nullptr);
                r.surface = part;
            }
        }
        SDL_FreeSurface(s);
        return r;
    }
    if (s->format->format == format) {
        r.surface = s;
    } else {
        r.surface = SDL_ConvertSurfaceFormat(s, format, 0);
        SDL_FreeSurface(s);
    }
    return r;
}

PictureWorker::PictureWorker(Uint32 format, bool betweenFrames, int threads)
    : format_(format), betweenFrames_(betweenFrames) {
    if (betweenFrames_) return;
    if (threads <= 0) threads = std::thread::hardware_concurrency() >= 4 ? 2 : 1;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (Raster& r : finished_)
        if (r.surface) SDL_FreeSurface(r.surface);
}

void PictureWorker::Request(const std::string& key, const std::string& file, int rasterWidth,
                            bool urgent) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (known_.count(key)) {
            if (!urgent) return;
            // Asked for ahead, and now a frame waits for it.
            auto queued = std::find_if(queue_.begin() + static_cast<std::ptrdiff_t>(urgent_),
                                       queue_.end(), [&](const Job& j) { return j.key == key; });
            if (queued == queue_.end()) return;
            Job job = std::move(*queued);
            queue_.erase(queued);
            queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(urgent_++), std::move(job));
            return;
        }
        known_.insert(key);
        if (urgent)
            queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(urgent_++),
                          Job{key, file, rasterWidth});
        else
            queue_.push_back({key, file, rasterWidth});
    }
    wake_.notify_one();
}

bool PictureWorker::Requested(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return known_.count(key) != 0;
}

std::vector<Raster> PictureWorker::TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Raster> out;
    out.swap(finished_);
    for (const Raster& r : out) known_.erase(r.key);
    return out;
}

Raster PictureWorker::Wait(const std::string& key, std::vector<Raster>& others) {
    if (banded_ && banded_->job.key == key) {
        // Being drawn in bands between frames: the rest is drawn now.
        Raster r = finishBanded();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            known_.erase(key);
        }
        others = TakeFinished();
        return r;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    auto queued =
        std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
    if (queued != queue_.end()) {
        // Not begun: rasterised here, at once, rather than behind the rest of the queue.
        Job job = *queued;
        if (queued - queue_.begin() < static_cast<std::ptrdiff_t>(urgent_)) --urgent_;
        queue_.erase(queued);
        known_.erase(key);
        lock.unlock();
        Raster r = RasterisePicture(job.key, job.file, job.rasterWidth, format_);
        others = TakeFinished();
        return r;
    }
    done_.wait(lock, [&] { return busy_.count(key) == 0 || stop_; });
    Raster found;
    for (Raster& r : finished_) {
        if (r.key == key) found = std::exchange(r, Raster{});
    }
    finished_.erase(std::remove_if(finished_.begin(), finished_.end(),
                                   [](const Raster& r) { return r.key.empty(); }),
                    finished_.end());
    known_.erase(key);
    lock.unlock();
    others = TakeFinished();
    return found;
}

Raster PictureWorker::finishBanded() {
    SDL_Surface* picture = banded_->bands.Take();
    // Its coverage was found band by band: the raster is not scanned again.
    const std::optional<PictureCoverage> shown = banded_->bands.Coverage();
    Raster r = FinishRaster(banded_->job.key, picture, format_, shown ? &*shown : nullptr);
    banded_.reset();
    return r;
}

bool PictureWorker::Pump(double seconds) {
    if (!betweenFrames_) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (bool first = true;; first = false) {
        const double left =
            std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (!banded_) {
            Job job;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) return false;
                if (!first && left <= 0) return true;
                job = std::move(queue_.front());
                queue_.pop_front();
                if (urgent_ > 0) --urgent_;
            }
            // An SVG is drawn a band of rows at a time, so that no frame waits on the whole
            // of a large background; anything else in one go.
            if (std::optional<SvgBands> bands =
                    SvgBands::Open(job.file, job.rasterWidth, format_)) {
                // Reading it and making room for a large picture take a part of the time too.
                banded_.emplace(Banded{std::move(job), std::move(*bands)});
            } else {
                Raster r = RasterisePicture(job.key, job.file, job.rasterWidth, format_);
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.push_back(std::move(r));
            }
            continue;
        }
        if (!first && left <= 0) {
            return true;
        }
        if (!banded_->bands.Step(std::max(left, 0.0))) return true;
        Raster r = finishBanded();
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(std::move(r));
    }
}

void PictureWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (urgent_ > 0) --urgent_;
        auto busy = busy_.insert(job.key);
        lock.unlock();
        Raster r = RasterisePicture(job.key, job.file, job.rasterWidth, format_);
        lock.lock();
        finished_.push_back(std::move(r));
        busy_.erase(busy);
        done_.notify_all();
    }
}

}  // namespace sb::sdl
