#include "frontend/sdl/sound_conversion.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace sb::sdl {
namespace {

constexpr std::size_t kTailFrames = 2048;

}  // namespace

SoundConversion::SoundConversion(Pcm pcm, int freq, Uint16 format, int channels)
    : pcm_(std::move(pcm)) {
    stream_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(pcm_.channels), Pcm::kSampleRate,
                                 format, static_cast<Uint8>(channels), freq);
    failed_ = stream_ == nullptr;
    if (failed_) return;
    // Room for all of it from the start, so the samples are seldom moved.
    const std::size_t bytesPerFrame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) *
                                      static_cast<std::size_t>(channels);
    resampling_ = freq != Pcm::kSampleRate;
    const auto frames = static_cast<std::uint64_t>(pcm_.frames());
    wantLength_ = static_cast<std::size_t>(frames * static_cast<std::uint64_t>(freq) /
                                           static_cast<std::uint64_t>(Pcm::kSampleRate)) *
                  bytesPerFrame;
    capacity_ = wantLength_ + (kTailFrames * 2 + 1024) * bytesPerFrame;
    out_ = static_cast<Uint8*>(SDL_malloc(capacity_));
    failed_ = out_ == nullptr;
}

SoundConversion::~SoundConversion() {
    if (stream_) SDL_FreeAudioStream(stream_);
    SDL_free(out_);
}

SoundConversion::SoundConversion(SoundConversion&& o) noexcept
    : pcm_(std::move(o.pcm_)),
      stream_(std::exchange(o.stream_, nullptr)),
      at_(o.at_),
      flushed_(o.flushed_),
      failed_(o.failed_),
      out_(std::exchange(o.out_, nullptr)),
      length_(o.length_),
      capacity_(o.capacity_),
      wantLength_(o.wantLength_),
      resampling_(o.resampling_) {}

SoundConversion& SoundConversion::operator=(SoundConversion&& o) noexcept {
    if (this != &o) {
        this->~SoundConversion();
        new (this) SoundConversion(std::move(o));
    }
    return *this;
}

void SoundConversion::drain() {
    for (int available = SDL_AudioStreamAvailable(stream_); available > 0;
         available = SDL_AudioStreamAvailable(stream_)) {
        const auto want = static_cast<std::size_t>(available);
        if (length_ + want > capacity_) {
            const std::size_t bigger = std::max(capacity_ * 2, length_ + want);
            auto* moved = static_cast<Uint8*>(SDL_realloc(out_, bigger));
            if (!moved) {
                failed_ = true;
                return;
            }
            out_ = moved;
            capacity_ = bigger;
        }
        const int got = SDL_AudioStreamGet(stream_, out_ + length_, available);
        if (got <= 0) {
            failed_ = got < 0;
            return;
        }
        length_ += static_cast<std::size_t>(got);
    }
}

bool SoundConversion::Step(std::size_t frames) {
    if (failed_) return true;
    const std::size_t total = pcm_.frames();
    const std::size_t n = std::min(frames, total - at_);
    const auto channels = static_cast<std::size_t>(pcm_.channels);
    if (n > 0 && SDL_AudioStreamPut(stream_, pcm_.samples.data() + at_ * channels,
                                    static_cast<int>(n * channels * sizeof(std::int16_t))) != 0) {
        failed_ = true;
        return true;
    }
    at_ += n;
    if (at_ == total && !flushed_) {
        flushed_ = true;
        // A resampling stream holds back the last few hundred frames even when flushed:
        // silence after the end lets them out, and the sound is then cut to the length a
        // conversion in one go gives it (a looping piece keeps its length).
        if (resampling_) {
            const std::vector<std::int16_t> tail(kTailFrames * channels, 0);
            if (SDL_AudioStreamPut(stream_, tail.data(), static_cast<int>(tail.size() * 2)) != 0)
                failed_ = true;
        }
        if (!failed_ && SDL_AudioStreamFlush(stream_) != 0) failed_ = true;
    }
    if (!failed_) drain();
    return failed_ || (flushed_ && SDL_AudioStreamAvailable(stream_) == 0);
}

Mix_Chunk* SoundConversion::Take() {
    while (!Step(pcm_.frames())) {
    }
    if (failed_) return nullptr;
    length_ = std::min(length_, wantLength_);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(out_, static_cast<Uint32>(length_));
    if (!chunk) return nullptr;
    chunk->allocated = 1;  // the samples are the chunk's now
    out_ = nullptr;
    length_ = capacity_ = 0;
    return chunk;
}

}  // namespace sb::sdl
