// The synthesiser's samples turned into the sound device's format a stretch at a time, for a
// frame loop without threads: converting a whole piece of music in one go (a WAV file read
// back and converted by SDL_mixer) takes a good part of a frame in the browser, a stretch
// of it a millisecond or so.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/audio/synth.h"

struct Mix_Chunk;

namespace sb::sdl {

class SoundConversion {
  public:
    // Converts `pcm` to `freq` Hz, `format` and `channels` (the device's, Mix_QuerySpec).
    SoundConversion(Pcm pcm, int freq, Uint16 format, int channels);
    ~SoundConversion();
    SoundConversion(SoundConversion&&) noexcept;
    SoundConversion& operator=(SoundConversion&&) noexcept;
    SoundConversion(const SoundConversion&) = delete;
    SoundConversion& operator=(const SoundConversion&) = delete;

    // Converts up to `frames` more frames of the samples. True when all are converted (or
    // the conversion failed: Take then gives null).
    bool Step(std::size_t frames);
    // Converts what is left and hands the sound over, as Mix_LoadWAV_RW would give it (the
    // chunk owns its samples, Mix_FreeChunk frees them); null when SDL could not convert,
    // with SDL_GetError saying why. The device must be open.
    Mix_Chunk* Take();

  private:
    void drain();
    Pcm pcm_;
    SDL_AudioStream* stream_ = nullptr;
    std::size_t at_ = 0;  // frames of pcm_ handed to the stream
    bool flushed_ = false;
    bool failed_ = false;
    Uint8* out_ = nullptr;
    std::size_t length_ = 0, capacity_ = 0;
    std::size_t wantLength_ = 0;  // bytes a conversion in one go gives
    bool resampling_ = false;
};

}  // namespace sb::sdl
