#include "frontend/sdl/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace sb::sdl {
namespace {

constexpr int kChannels = 24;
// The lowest channels are kept for looping voices (music, a looping cue), so a burst of
// clicks can never take them.
constexpr int kLoopChannels = 4;

Mix_Chunk* makeChunk(const Pcm& pcm, const std::string& path) {
    std::vector<std::uint8_t> wav = Synth::ToWav(pcm);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    // Mix_LoadWAV_RW converts to the device's format and keeps its own copy.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) Log::Write("Audio: cannot prepare " + path + ": " + Mix_GetError());
    return chunk;
}

}  // namespace

MixerBackend::MixerBackend(bool openNow) {
    if (openNow) Open();
}

void MixerBackend::Open() {
    if (tried_) return;
    tried_ = true;
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && std::string_view(driver) == "dummy") {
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
    int channels = Mix_AllocateChannels(kChannels);
    owner_.assign(static_cast<std::size_t>(channels), 0);
    started_.assign(static_cast<std::size_t>(channels), 0);
    open_ = true;
}

MixerBackend::~MixerBackend() {
    if (&AudioBackend::Current() == this) AudioBackend::Install(nullptr);
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerBackend::chunkFor(const AudioClip& clip) {
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (auto text = Resources::Current()->LoadText(clip.path))
        chunk = makeChunk(Synth::Synthesize(*text, clip.path), clip.path);
    chunks_[clip.path] = chunk;  // a missing score is looked for once only
    return chunk;
}

void MixerBackend::Preload(const std::vector<AudioClipRef>& clips) {
    if (!open_) return;
    struct Job {
        std::string path;
        std::optional<SynthScore> score;
        Pcm pcm;
    };
    std::vector<Job> jobs;
    // Reading and parsing stay on this thread, where resources and the log live; only the
    // rendering, which touches nothing shared, goes to the workers.
    for (const AudioClipRef& clip : clips) {
        if (!clip || chunks_.count(clip->path)) continue;
        if (std::any_of(jobs.begin(), jobs.end(),
                        [&](const Job& j) { return j.path == clip->path; }))
            continue;
        auto text = Resources::Current()->LoadText(clip->path);
        if (!text) {
            chunks_[clip->path] = nullptr;
            continue;
        }
        std::string error;
        Job job{clip->path, Synth::Parse(*text, &error), {}};
        if (!job.score) {
            Log::Write("Sound " + clip->path + ": " + error);
            job.pcm.samples.assign(
                static_cast<std::size_t>(Synth::kSilentSeconds * Pcm::kSampleRate), 0);
        }
        jobs.push_back(std::move(job));
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < jobs.size();)
            if (jobs[i].score) jobs[i].pcm = Synth::Render(*jobs[i].score);
    };
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < std::min<std::size_t>(workers, jobs.size()); ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: this one does the rest
        }
    }
    work();
    for (auto& t : threads) t.join();
    for (const Job& job : jobs) chunks_[job.path] = makeChunk(job.pcm, job.path);
}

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
        for (int c = kLoopChannels; c < count; ++c)
            if (started_[static_cast<std::size_t>(c)] < started_[static_cast<std::size_t>(ch)])
                ch = c;
        Mix_HaltChannel(ch);
    }
    return ch;
}

void MixerBackend::applyVolume(const Voice& v) const {
    int level =
        v.muted ? 0
                : static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(v.channel, level);
}

int MixerBackend::Play(const AudioClip& clip, bool loop, float volume, bool muted) {
    if (!open_) {
        // Voices of the device, once it opens, are numbered after these.
        const int id = silent_.Play(clip, loop, volume, muted);
        next_ = std::max(next_, id + 1);
        return id;
    }
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    // Forget voices that ended, so the table stays as small as what plays.
    for (auto it = voices_.begin(); it != voices_.end();)
        it = IsPlaying(it->first) ? std::next(it) : voices_.erase(it);
    Voice v{pickChannel(loop), volume, muted};
    applyVolume(v);  // before the first sample, so a muted voice never blips
    if (Mix_PlayChannel(v.channel, chunk, loop ? -1 : 0) < 0) {
        Log::Write("Audio: cannot play " + clip.name + ": " + Mix_GetError());
        return 0;
    }
    int id = next_++;
    owner_[static_cast<std::size_t>(v.channel)] = id;
    started_[static_cast<std::size_t>(v.channel)] = ++starts_;
    voices_[id] = v;
    return id;
}

void MixerBackend::Stop(int voice) {
    if (!open_) return silent_.Stop(voice);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    auto ch = static_cast<std::size_t>(it->second.channel);
    if (owner_[ch] == voice) {
        Mix_HaltChannel(it->second.channel);
        owner_[ch] = 0;
    }
    voices_.erase(it);
}

bool MixerBackend::IsPlaying(int voice) const {
    if (!open_) return silent_.IsPlaying(voice);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    return owner_[static_cast<std::size_t>(it->second.channel)] == voice &&
           Mix_Playing(it->second.channel);
}

void MixerBackend::SetMuted(int voice, bool muted) {
    if (!open_) return silent_.SetMuted(voice, muted);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.muted = muted;
    if (owner_[static_cast<std::size_t>(it->second.channel)] == voice) applyVolume(it->second);
}

void MixerBackend::SetVolume(int voice, float volume) {
    if (!open_) return silent_.SetVolume(voice, volume);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    if (owner_[static_cast<std::size_t>(it->second.channel)] == voice) applyVolume(it->second);
}

}  // namespace sb::sdl
