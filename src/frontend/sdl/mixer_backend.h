// The audio backend for play: each voice of the game's sources on its own SDL_mixer
// channel, so music, a ringing cue and overlapping one-shots sound together and mute one by
// one. Sounds are synthesised from the clip's score on first use (or ahead, by Preload) and
// kept by path. Without a sound device, or with SDL_AUDIODRIVER=dummy, it opens nothing,
// says so in the log, and keeps time like the silent backend.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace sb::sdl {

class MixerBackend : public AudioBackend {
  public:
    // Opens the sound device at once, or, with openNow false, at Open: a window opens it
    // after its first frame, since finding a device can take a good part of a second. What
    // plays before then is timed as by the silent backend and not heard.
    explicit MixerBackend(bool openNow = true);
    void Open();
    // Halts every channel and closes the device; uninstalls itself if still installed.
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    // True when a device is open and sound is heard.
    bool open() const { return open_; }

    int Play(const AudioClip& clip, bool loop, float volume, bool muted) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMuted(int voice, bool muted) override;
    void SetVolume(int voice, float volume) override;

    // Synthesises the clips not yet prepared, several at a time, so their first play does
    // not wait. Does nothing without a device.
    void Preload(const std::vector<AudioClipRef>& clips);

  private:
    struct Voice {
        int channel;
        float volume;
        bool muted;
    };
    Mix_Chunk* chunkFor(const AudioClip& clip);
    int pickChannel(bool loop);
    void applyVolume(const Voice& v) const;

    bool tried_ = false;
    bool open_ = false;
    SilentAudioBackend silent_;                 // stands in when no device is open
    std::map<std::string, Mix_Chunk*> chunks_;  // by score path; null for a missing score
    std::map<int, Voice> voices_;
    std::vector<int> owner_;              // the voice each channel plays, 0 for none
    std::vector<std::uint64_t> started_;  // start order per channel, to free the oldest
    std::uint64_t starts_ = 0;
    int next_ = 1;
};

}  // namespace sb::sdl
