#include "frontend/sdl/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace sb::sdl {
namespace {

constexpr int kChannels = 24;
// The lowest channels are kept for looping voices (music, a looping cue), so a burst of
// clicks can never take them.
constexpr int kLoopChannels = 4;
constexpr std::size_t kNotesPerStep = 1;
// Frames of made samples turned into the device's format a step, between frames.
constexpr std::size_t kFramesPerStep = 8192;

}  // namespace

MixerBackend::MixerBackend(bool openDummyDevice, bool openNow, bool betweenFrames)
    : openDummyDevice_(openDummyDevice), betweenFrames_(betweenFrames) {
    if (openNow) Open();
}

void MixerBackend::Open() {
    if (tried_) return;
    tried_ = true;
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && std::string_view(driver) == "dummy" && !openDummyDevice_) {
        Log::Write("Audio: the dummy driver is chosen, sound is off");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Write(std::string("Audio: no sound device (") + SDL_GetError() + "), sound is off");
        return;
    }
    if (Mix_OpenAudio(Pcm::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Write(std::string("Audio: the sound device did not open (") + Mix_GetError() +
                   "), sound is off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&deviceFreq_, &deviceFormat_, &deviceChannels_);
    int channels = Mix_AllocateChannels(kChannels);
    owner_.assign(static_cast<std::size_t>(channels), 0);
    started_.assign(static_cast<std::size_t>(channels), 0);
    open_ = true;
    // A few workers: enough to have every piece ready soon after the start, few enough to
    // leave the frame loop its core.
    const unsigned count =
        !betweenFrames_ ? std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u) : 0;
    for (unsigned i = 0; i < count; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
    if (!betweenFrames_ && workers_.empty())
        Log::Write("Audio: no thread to prepare sounds on; sound is off");
    if (!betweenFrames_ && workers_.empty()) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }
    if (open_ && !preparedEarly_.empty()) Preload(std::exchange(preparedEarly_, {}));
}

MixerBackend::~MixerBackend() {
    if (&AudioBackend::Current() == this) AudioBackend::Install(nullptr);
    {
        // Set under the lock, so a worker just about to sleep cannot miss the wake-up. Jobs still
        // queued are dropped; one being rendered is finished first.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The workers write to chunks_ and start voices, so they must be gone before channels are
    // halted and chunks freed.
    for (auto& t : workers_) t.join();
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerBackend::queue(const std::string& path) {
    if (chunks_.count(path) || queued_.count(path)) return;
    // Reading and parsing stay on this thread, where resources and the log live; only the
    // rendering, which touches nothing shared, goes to the workers.
    auto text = Resources::Current()->LoadText(path);
    if (!text) {
        chunks_[path] = nullptr;  // a missing score is looked for once only
        return;
    }
    std::string error;
    Job job{path, Synth::Parse(*text, &error), std::nullopt, std::nullopt};
    if (!job.score) Log::Write("Sound " + path + ": " + error);
    queued_.insert(path);
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void MixerBackend::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Pcm pcm = job.score ? Synth::Render(*job.score) : silentPcm();
        Mix_Chunk* chunk = toChunk(pcm);
        std::lock_guard<std::mutex> lock(mutex_);
        finish(job.path, chunk);
    }
}

Pcm MixerBackend::silentPcm() {
    Pcm pcm;
    pcm.samples.assign(static_cast<std::size_t>(Synth::kSilentSeconds * Pcm::kSampleRate), 0);
    return pcm;
}

Mix_Chunk* MixerBackend::toChunk(const Pcm& pcm) {
    std::vector<std::uint8_t> wav = Synth::ToWav(pcm);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    // Mix_LoadWAV_RW converts to the device's format and keeps its own copy.
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

void MixerBackend::finish(const std::string& path, Mix_Chunk* chunk) {
    if (!chunk) problems_.push_back("Audio: cannot prepare " + path + ": " + Mix_GetError());
    chunks_[path] = chunk;
    queued_.erase(path);
    // The voices that were asked for meanwhile start now.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second.path != path) {
            ++it;
            continue;
        }
        if (chunk &&
            start(it->first, chunk, it->second.loop, it->second.volume, it->second.muted) &&
            it->second.paused)
            Mix_Pause(voices_[it->first].channel);
        it = waiting_.erase(it);
    }
}

void MixerBackend::Pump(double seconds) {
    if (!open_ || !betweenFrames_) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::lock_guard<std::mutex> lock(mutex_);
    // One step at least, however short the time: the sounds always move on.
    for (bool first = true; !jobs_.empty() && (first || std::chrono::steady_clock::now() < until);
         first = false) {
        Job& job = jobs_.front();
        if (!job.conversion) {
            if (job.score) {
                if (!job.rendering) job.rendering.emplace(*job.score);
                // A note at a time keeps each step well inside a frame.
                if (!job.rendering->Step(kNotesPerStep)) continue;
            }
            job.conversion.emplace(job.rendering ? job.rendering->Take() : silentPcm(), deviceFreq_,
                                   deviceFormat_, deviceChannels_);
            continue;
        }
        // Then into the device's format a stretch at a time, as the mixer would in one go.
        if (!job.conversion->Step(kFramesPerStep)) continue;
        Mix_Chunk* chunk = job.conversion->Take();
        const std::string path = job.path;
        jobs_.pop_front();
        finish(path, chunk);
    }
}

// Workers leave their messages in problems_, and the calling thread logs them here. It takes the
// mutex itself, so callers run it before locking. The swap keeps the lock short and the logging
// outside it.
void MixerBackend::sayProblems() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines.swap(problems_);
    }
    for (const std::string& line : lines) Log::Write(line);
}

void MixerBackend::Preload(const std::vector<AudioClipRef>& clips) {
    if (!open_) {
        // Before Open is tried the clips are remembered for it; after a failed try they are
        // dropped.
        if (!tried_) preparedEarly_.insert(preparedEarly_.end(), clips.begin(), clips.end());
        return;
    }
    sayProblems();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const AudioClipRef& clip : clips)
        if (clip) queue(clip->path);
}

bool MixerBackend::Ready(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = chunks_.find(path);
    // False for a clip still in preparation as well as for one that failed.
    return it != chunks_.end() && it->second;
}

bool MixerBackend::Waiting(int voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.count(voice) != 0;
}

// Channels 0 to 3 serve loops alone. A loop that finds them busy may use the others, but a
// one-shot does not enter the first four. SDL_mixer counts a paused channel as playing, so a
// paused voice keeps its place.
int MixerBackend::pickChannel(bool loop) {
    const int count = static_cast<int>(owner_.size());
    auto freeIn = [&](int from, int to) {
        for (int ch = from; ch < to; ++ch)
            if (!Mix_Playing(ch)) return ch;
        return -1;
    };
    int ch = loop ? freeIn(0, kLoopChannels) : freeIn(kLoopChannels, count);
    if (ch < 0) ch = loop ? freeIn(kLoopChannels, count) : -1;
    if (ch < 0) {
        // Every channel is busy: the oldest one-shot gives way.
        ch = kLoopChannels;
        // The lowest start number is the oldest: with 12, 7 and 9 on channels 4, 5 and 6, channel
        // 5 is halted.
        for (int c = kLoopChannels; c < count; ++c)
            if (started_[static_cast<std::size_t>(c)] < started_[static_cast<std::size_t>(ch)])
                ch = c;
        Mix_HaltChannel(ch);
    }
    return ch;
}

// A volume of 0.5 becomes 64 of the mixer's 128, and values outside 0 to 1 are clamped. Muting
// leaves v.volume as it is, so unmuting brings the old level back.
void MixerBackend::applyVolume(const Voice& v) const {
    int level =
        v.muted ? 0
                : static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(v.channel, level);
}

// Called with mutex_ held, by Play on the caller's thread or by a worker once a sound is ready.
bool MixerBackend::start(int id, Mix_Chunk* chunk, bool loop, float volume, bool muted) {
    // Forget voices that ended, so the table stays as small as what plays.
    for (auto it = voices_.begin(); it != voices_.end();) {
        const auto ch = static_cast<std::size_t>(it->second.channel);
        // Playing alone is not enough: the channel may by now be sounding for a later voice.
        const bool playing = owner_[ch] == it->first && Mix_Playing(it->second.channel);
        it = playing ? std::next(it) : voices_.erase(it);
    }
    Voice v{pickChannel(loop), volume, muted};
    applyVolume(v);  // before the first sample, so a muted voice never blips
    if (Mix_PlayChannel(v.channel, chunk, loop ? -1 : 0) < 0) {
        // Collected and not logged here, since this may be a worker's thread.
        problems_.push_back(std::string("Audio: cannot play a sound: ") + Mix_GetError());
        return false;
    }
    owner_[static_cast<std::size_t>(v.channel)] = id;
    // A running count, not a clock; pickChannel compares these numbers to find the oldest sound.
    started_[static_cast<std::size_t>(v.channel)] = ++starts_;
    voices_[id] = v;
    return true;
}

int MixerBackend::Play(const AudioClip& clip, bool loop, float volume, bool muted) {
    if (!open_) {
        // Voices of the device, once it opens, are numbered after these.
        const int id = silent_.Play(clip, loop, volume, muted);
        // A silent voice numbered 5 pushes next_ to at least 6, so a number the game still holds
        // cannot later mean a different sound.
        next_ = std::max(next_, id + 1);
        return id;
    }
    sayProblems();
    std::lock_guard<std::mutex> lock(mutex_);
    queue(clip.path);
    // After queue the path is in one of three states: a null chunk failed, no entry means a worker
    // still has to finish it, and a chunk can start at once.
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end() && !it->second) return 0;  // no score: nothing to play
    const int id = next_++;
    if (it == chunks_.end()) {
        // Not ready yet: the voice waits and counts as playing; its sound starts when ready.
        waiting_[id] = {clip.path, loop, volume, muted};
        return id;
    }
    return start(id, it->second, loop, volume, muted) ? id : 0;
}

void MixerBackend::Stop(int voice) {
    if (!open_) return silent_.Stop(voice);
    std::lock_guard<std::mutex> lock(mutex_);
    // Once this entry is gone, the worker finishing the sound finds no voice to start.
    waiting_.erase(voice);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    auto ch = static_cast<std::size_t>(it->second.channel);
    // Halting without this test could cut off a later voice that took over the channel.
    if (owner_[ch] == voice) {
        Mix_HaltChannel(it->second.channel);
        owner_[ch] = 0;
    }
    voices_.erase(it);
}

bool MixerBackend::IsPlaying(int voice) const {
    if (!open_) return silent_.IsPlaying(voice);
    std::lock_guard<std::mutex> lock(mutex_);
    // A voice whose sound is still being prepared counts as playing, so callers do not take it for
    // finished.
    if (waiting_.count(voice)) return true;
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    return owner_[static_cast<std::size_t>(it->second.channel)] == voice &&
           Mix_Playing(it->second.channel);
}

void MixerBackend::SetMuted(int voice, bool muted) {
    if (!open_) return silent_.SetMuted(voice, muted);
    std::lock_guard<std::mutex> lock(mutex_);
    // A waiting voice has no channel yet; the setting is kept and applied when the worker starts
    // it.
    if (auto w = waiting_.find(voice); w != waiting_.end()) w->second.muted = muted;
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.muted = muted;
    if (owner_[static_cast<std::size_t>(it->second.channel)] == voice) applyVolume(it->second);
}

void MixerBackend::SetVolume(int voice, float volume) {
    if (!open_) return silent_.SetVolume(voice, volume);
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto w = waiting_.find(voice); w != waiting_.end()) w->second.volume = volume;
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    // applyVolume looks at the mute flag too, so a muted voice stays silent and the new volume is
    // heard once it is unmuted.
    if (owner_[static_cast<std::size_t>(it->second.channel)] == voice) applyVolume(it->second);
}

void MixerBackend::SetPaused(int voice, bool paused) {
    if (!open_) return silent_.SetPaused(voice, paused);
    // The workers start waiting voices under the same lock.
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker reads this flag right after starting the voice and pauses it then.
    if (auto w = waiting_.find(voice); w != waiting_.end()) w->second.paused = paused;
    auto it = voices_.find(voice);
    // A voice that has lost its channel is left alone, or the pause would fall on the channel's
    // new owner.
    if (it == voices_.end() || owner_[static_cast<std::size_t>(it->second.channel)] != voice)
        return;
    if (paused)
        Mix_Pause(it->second.channel);
    else
        Mix_Resume(it->second.channel);
}

}  // namespace sb::sdl
