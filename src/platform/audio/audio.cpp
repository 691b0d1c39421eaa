#include "platform/audio/audio.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"

namespace sb {
namespace {
SilentAudioBackend& silent() {
    static SilentAudioBackend s;
    return s;
}
AudioBackend* g_backend = nullptr;
double now() { return Engine::Exists() ? Engine::Current().time() : 0.0; }
}  // namespace

AudioBackend& AudioBackend::Current() { return g_backend ? *g_backend : silent(); }
void AudioBackend::Install(AudioBackend* backend) { g_backend = backend; }

int SilentAudioBackend::Play(const AudioClip& clip, bool loop, float volume, bool muted) {
    double start = now();
    double end = loop ? std::numeric_limits<double>::infinity() : start + clip.length;
    voices_.push_back({next_, clip.name, loop, volume, muted, start, end});
    // Keep the record short: finished voices older than a few seconds are dropped.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) {
                                     return (v.stopped || v.end < start - 5.0) && v.id != next_;
                                 }),
                  voices_.end());
    return next_++;
}

void SilentAudioBackend::Stop(int voice) {
    for (auto& v : voices_)
        if (v.id == voice) v.stopped = true;
}

bool SilentAudioBackend::IsPlaying(int voice) const {
    for (auto& v : voices_)
        if (v.id == voice) return !v.stopped && (v.pausedAt >= 0 || now() < v.end);
    return false;
}

void SilentAudioBackend::SetMuted(int voice, bool muted) {
    for (auto& v : voices_)
        if (v.id == voice) v.muted = muted;
}

void SilentAudioBackend::SetVolume(int voice, float volume) {
    for (auto& v : voices_)
        if (v.id == voice) v.volume = volume;
}

void SilentAudioBackend::SetPaused(int voice, bool paused) {
    for (auto& v : voices_) {
        if (v.id != voice || v.stopped || paused == (v.pausedAt >= 0)) continue;
        if (paused) {
            v.pausedAt = now();
        } else {
            v.end += now() - v.pausedAt;
            v.pausedAt = -1;
        }
    }
}

std::vector<std::string> SilentAudioBackend::playingClips() const {
    std::vector<std::string> out;
    for (auto& v : voices_)
        if (IsPlaying(v.id)) out.push_back(v.clip);
    return out;
}

void AudioSource::Play() {
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.Stop(voice_);
    voice_ = clip ? b.Play(*clip, loop, volume, mute_) : 0;
    paused_ = false;
}

void AudioSource::Stop() {
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.Stop(voice_);
    voice_ = 0;
    for (int v : oneShots_) b.Stop(v);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    return voice_ != 0 && AudioBackend::Current().IsPlaying(voice_);
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.SetMuted(voice_, m);
    for (int v : oneShots_) b.SetMuted(v, m);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.SetVolume(voice_, v);
    for (int one : oneShots_) b.SetVolume(one, v);
}

void AudioSource::SetPaused(bool paused) {
    paused_ = paused;
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.SetPaused(voice_, paused);
    for (int v : oneShots_) b.SetPaused(v, paused);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioBackend& b = AudioBackend::Current();
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](int v) { return !b.IsPlaying(v); }),
                    oneShots_.end());
    if (int v = b.Play(*oneShot, false, volume * volumeScale, mute_)) oneShots_.push_back(v);
}

}  // namespace sb
