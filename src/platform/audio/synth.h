// The synthesiser: turns a score, a short text under content/Sounds, into 16-bit PCM at
// 44100 Hz, so every sound of the game is made from text and nothing is recorded. Render is
// deterministic (noise is seeded), so the same score always gives the same samples.
//
// Score format: one statement a line; a word starting with "#" starts a comment.
//   tempo 96              beats per minute (20-400)
//   loop 32               the clip lasts exactly 32 beats and repeats seamlessly: whatever
//                         rings past the end sounds again at the start. Without it the clip
//                         is a one-shot that ends `tail` seconds after its last beat.
//   tail 0.4              seconds kept after the last beat of a one-shot (default 0.3)
//   stereo                two channels (mono is the default)
//   peak 0.5              the loudest sample as a share of full scale (default 0.7)
//   reverb 0.25 0.6       reverb mix and room size, 0-1
//   echo 0.75 0.3 0.2     echo delay in beats, feedback and mix
//   voice lead piano vol 0.6 pan -0.3 oct 1 attack 0.01 decay 0.8 sustain 0 release 0.3
//   lead: C5:1 E5 G5:2 | [C4 E4 G4]:4 r:2 (A4:1/2 B4)*2 D5@0.6
//
// A line "name: ..." appends notes to a declared voice; each voice keeps its own time.
// Tokens: a note (letter, optional # or b, octave: C4 is middle C), "r" for a rest,
// "[...]" for a chord, "(...)*N" to repeat a group. ":beats" sets the length (a number or a
// fraction such as 2/3) and stays for the notes that follow; "@v" sets the velocity (0-1) of
// one note or chord. "|" is a bar line for the reader and is ignored.
// Instruments: piano, epiano, pad, bass, pluck, bell, lead, marimba, knock, kick, hat,
// click, swish, ring (a struck ringer), tone (a two-tone telephone signal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"

namespace sb {

// Interleaved 16-bit samples.
struct Pcm {
    static constexpr int kSampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    double seconds() const { return static_cast<double>(frames()) / kSampleRate; }
};

enum class Instrument {
    Piano,
    EPiano,
    Pad,
    Bass,
    Pluck,
    Bell,
    Lead,
    Marimba,
    Knock,
    Kick,
    Hat,
    Click,
    Swish,
    Ring,
    Tone
};

struct SynthNote {
    double start = 0;   // beats
    double length = 1;  // beats the note is held
    int pitch = 60;     // MIDI note number, the voice's octave shift applied
    float velocity = 1;
};

struct SynthVoice {
    std::string name;
    Instrument instrument = Instrument::Piano;
    float volume = 1;
    float pan = 0;  // -1 left .. 1 right
    int octave = 0;
    // Envelope: seconds to full level, time constant of the fall towards `sustain`, the
    // level held while the note is down, and seconds to silence after it is let go.
    float attack = 0, decay = 1, sustain = 0, release = 0.2f;
    std::vector<SynthNote> notes;
    double end = 0;  // beats: where the voice's next note starts
};

struct SynthScore {
    double tempo = 120;
    double loopBeats = 0;  // 0 for a one-shot
    double tail = 0.3;
    int channels = 1;
    float peak = 0.7f;
    float reverbMix = 0, reverbRoom = 0.5f;
    double echoBeats = 0;
    float echoFeedback = 0, echoMix = 0;
    std::vector<SynthVoice> voices;

    bool looping() const { return loopBeats > 0; }
    std::size_t frames() const;  // the clip's length in sample frames
    double seconds() const { return static_cast<double>(frames()) / Pcm::kSampleRate; }
};

class Synth {
  public:
    // The longest sound a score may describe, and the length of the silent stand-in for a
    // score that cannot be read.
    static constexpr double kMaxSeconds = 120;
    static constexpr double kSilentSeconds = 0.1;
    // The most note-time a score may ask for, summed over its notes: a bound on the work of
    // rendering it (the game's densest piece sounds under 300 seconds of notes).
    static constexpr double kMaxSoundingSeconds = 1500;

    // Reads a score. On a fault returns nothing and sets `error` to "line N: what is wrong".
    static std::optional<SynthScore> Parse(std::string_view text, std::string* error = nullptr);
    static Pcm Render(const SynthScore& score);

    // Text to sound in one call. A score that cannot be read gives the log line
    // "Sound <name>: line N: ..." and kSilentSeconds of silence.
    static Pcm Synthesize(std::string_view text, std::string_view name);
    // The length Synthesize gives, in seconds, without rendering (same log line on a fault).
    static double Length(std::string_view text, std::string_view name);

    // A clip for the score at a resource path, named `name`, with its synthesised length.
    // Null when the resource is missing (the loader logs it).
    static AudioClipRef LoadClip(std::string name, std::string path);

    // The bytes of a WAV file holding the samples.
    static std::vector<std::uint8_t> ToWav(const Pcm& pcm);
};

// A score rendered a few notes at a time, for a frame loop without threads to make it
// between frames: the same samples as Synth::Render, which is this run to its end.
class SynthRendering {
  public:
    explicit SynthRendering(const SynthScore& score);
    ~SynthRendering();
    SynthRendering(SynthRendering&&) noexcept;
    SynthRendering& operator=(SynthRendering&&) noexcept;

    // Renders up to `notes` more notes; once they are all in, each step runs the echo and
    // reverb, then finds the peak, then makes the samples over a stretch of some 16000
    // frames. True when the samples are made.
    bool Step(std::size_t notes);
    bool done() const;
    // Runs to the end and hands the samples over.
    Pcm Take();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace sb
