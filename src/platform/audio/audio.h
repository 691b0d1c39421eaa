// platform/audio: what is heard. Audio sources and their backends, and the synthesiser that
// renders the game's sound scores (score reading, voices and effects).
//
// Audio sources and the backend that makes them heard. A source plays one clip (looping
// or not) and any number of one-shots over it; muting silences all of them. The backend
// is an interface: a silent one for tests and headless runs (it only keeps time), and
// the frontend's mixer for play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

struct AudioClip {
    std::string name;
    std::string path;     // resource path of the sound file
    float length = 1.0f;  // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice; returns its id (0 when it could not start).
    virtual int Play(const AudioClip& clip, bool loop, float volume, bool muted) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetMuted(int voice, bool muted) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // A paused voice keeps its place and goes on from there when resumed; it still counts
    // as playing. Backends that cannot pause leave it playing.
    virtual void SetPaused(int /*voice*/, bool /*paused*/) {}
    // Told every clip the game may play, when the game starts, so that a backend which
    // makes its sounds can make them ahead; the default has nothing to make.
    virtual void Prepare(const std::vector<AudioClipRef>& clips) { (void)clips; }

    static AudioBackend& Current();
    static void Install(AudioBackend* backend);  // null puts the silent backend back
};

// Keeps time only: a voice plays for its clip's length of game time (forever when
// looping), so tests can ask what is playing.
class SilentAudioBackend : public AudioBackend {
public:
    int Play(const AudioClip& clip, bool loop, float volume, bool muted) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;
    void SetMuted(int voice, bool muted) override;
    void SetVolume(int voice, float volume) override;
    void SetPaused(int voice, bool paused) override;

    struct Voice {
        int id;
        std::string clip;
        bool loop;
        float volume;
        bool muted;
        double start;
        double end;  // game time; infinity for loops
        bool stopped = false;
        double pausedAt = -1;  // game time of the pause; negative while it plays
    };
    const std::vector<Voice>& voices() const { return voices_; }
    std::vector<std::string> playingClips() const;

private:
    std::vector<Voice> voices_;
    int next_ = 1;
};

class AudioSource : public Component {
public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1.0f;

    void Play();  // restarts the clip
    void Stop();  // stops the clip and the one-shots
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void SetMute(bool m);
    // Sets `volume` and applies it to what plays now, the one-shots included.
    void SetVolume(float v);
    // Holds the clip and the one-shots where they are, or lets them go on.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // Plays a clip once over whatever plays; the source's clip is not changed.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);

    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    int voice_ = 0;
    std::vector<int> oneShots_;
    bool mute_ = false;
    bool paused_ = false;
};

}  // namespace sb
