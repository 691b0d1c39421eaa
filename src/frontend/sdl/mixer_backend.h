// The audio backend for play: each voice of the game's sources on its own SDL_mixer
// channel, so music, a ringing cue and overlapping one-shots sound together and mute one by
// one. Sounds are synthesised from the clip's score on worker threads, ahead of time by
// Preload or on first use, and kept by path; a voice asked for before its sound is ready
// counts as playing and starts the moment the sound is, so no frame waits on a synthesis.
// A build without threads makes the sounds in small steps between frames instead (Pump).
// Without a sound device, or with SDL_AUDIODRIVER=dummy, it opens nothing, says so in the
// log, and keeps time like the silent backend.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frontend/sdl/sound_conversion.h"
#include "platform/audio/audio.h"
#include "platform/audio/synth.h"

struct Mix_Chunk;

namespace sb::sdl {

// Where the build has no threads (the browser's), sounds are made between frames.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kSoundsBetweenFrames = true;
#else
inline constexpr bool kSoundsBetweenFrames = false;
#endif

class MixerBackend : public AudioBackend {
  public:
    // `openDummyDevice` opens SDL's dummy device too (it plays into nothing at real speed),
    // for tests of the mixer itself; the game never asks for it. The device opens at once,
    // or, with `openNow` false, at Open: a window opens it after its first frame, since
    // finding a device can take a good part of a second. What plays before then is timed
    // as by the silent backend and not heard; sounds prepared before then are made once
    // the device is open.
    // With `betweenFrames`, no worker is started: the sounds are made by Pump.
    explicit MixerBackend(bool openDummyDevice = false, bool openNow = true,
                          bool betweenFrames = kSoundsBetweenFrames);
    void Open();
    // Halts every channel, ends the workers and closes the device; uninstalls itself if
    // still installed.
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
    void SetPaused(int voice, bool paused) override;
    void Prepare(const std::vector<AudioClipRef>& clips) override { Preload(clips); }

    // Hands the clips not yet prepared to the workers and returns at once. Does nothing
    // without a device.
    void Preload(const std::vector<AudioClipRef>& clips);
    // Without workers (betweenFrames), makes the sounds waiting to be made for about this
    // long, a few notes or frames at a time, and returns; the frame loop calls it between
    // frames. Does nothing where workers make them.
    void Pump(double seconds);
    // Whether the sound of the score at `path` is ready to play.
    bool Ready(const std::string& path) const;
    // Whether a voice is still waiting for its sound.
    bool Waiting(int voice) const;

  private:
    struct Voice {
        int channel;
        float volume;
        bool muted;
    };
    struct Waiter {
        std::string path;
        bool loop;
        float volume;
        bool muted;
        bool paused = false;
    };
    struct Job {
        std::string path;
        std::optional<SynthScore> score;          // empty: a score that did not read, played silent
        std::optional<SynthRendering> rendering;  // Pump's work so far
        std::optional<SoundConversion> conversion;  // then its samples in the device's format
    };

    // Queues the clip's score for the workers unless it is known already; under the lock.
    void queue(const std::string& path);
    void work();
    static Pcm silentPcm();
    static Mix_Chunk* toChunk(const Pcm& pcm);
    // Keeps a made sound and starts the voices that waited for it; under the lock.
    void finish(const std::string& path, Mix_Chunk* chunk);
    // Starts a voice on a channel; under the lock. False when SDL_mixer refused it.
    bool start(int id, Mix_Chunk* chunk, bool loop, float volume, bool muted);
    int pickChannel(bool loop);
    void applyVolume(const Voice& v) const;
    // Writes what the workers had to say; on the caller's (main) thread, where the log lives.
    void sayProblems();

    bool tried_ = false;
    bool openDummyDevice_ = false;
    bool betweenFrames_ = false;
    std::vector<AudioClipRef> preparedEarly_;  // what Preload was given before Open
    bool open_ = false;
    int deviceFreq_ = Pcm::kSampleRate;  // the format the device opened with
    Uint16 deviceFormat_ = 0;
    int deviceChannels_ = 2;
    SilentAudioBackend silent_;  // stands in when no device is open
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::set<std::string> queued_;              // paths handed to the workers, not yet ready
    std::map<std::string, Mix_Chunk*> chunks_;  // by score path; null for a missing score
    std::map<int, Voice> voices_;
    std::map<int, Waiter> waiting_;
    std::vector<int> owner_;              // the voice each channel plays, 0 for none
    std::vector<std::uint64_t> started_;  // start order per channel, to free the oldest
    std::vector<std::string> problems_;
    std::uint64_t starts_ = 0;
    int next_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace sb::sdl
