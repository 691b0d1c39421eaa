// Rendering a score: band-limited oscillators, the instruments' voices, reverb and echo,
// and the mix down to 16-bit samples; and the clip loader built on them.
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

#include "platform/audio/synth_internal.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace sb {
namespace {

using namespace synth_detail;

constexpr double kRate = Pcm::kSampleRate;
constexpr float kTwoPi = 6.28318530718f;

// ---------------------------------------------------------------- oscillators

constexpr int kTableSize = 2048;

// One waveform as a set of band-limited tables: higher notes read a table with fewer
// harmonics, so nothing folds back above the Nyquist frequency.
class Wave {
  public:
    template <class Amp>
    Wave(int maxHarmonic, Amp amplitude) {
        for (int b = 0; b < kBands; ++b) {
            double top = 55.0 * std::pow(2.0, b);
            int harmonics = std::clamp(static_cast<int>(18000.0 / top), 1, maxHarmonic);
            std::vector<float>& t = bands_[static_cast<std::size_t>(b)];
            t.assign(kTableSize + 1, 0.0f);
            double peak = 0;
            std::vector<double> acc(kTableSize, 0.0);
            for (int h = 1; h <= harmonics; ++h) {
                double a = amplitude(h);
                if (a == 0) continue;
                for (int i = 0; i < kTableSize; ++i)
                    acc[static_cast<std::size_t>(i)] +=
                        a * std::sin(2.0 * M_PI * h * i / kTableSize);
            }
            for (double v : acc) peak = std::max(peak, std::abs(v));
            for (int i = 0; i < kTableSize; ++i)
                t[static_cast<std::size_t>(i)] =
                    static_cast<float>(acc[static_cast<std::size_t>(i)] / (peak > 0 ? peak : 1));
            t[kTableSize] = t[0];
        }
    }
    const float* For(double freq) const {
        for (int b = 0; b < kBands; ++b)
            if (freq <= 55.0 * std::pow(2.0, b)) return bands_[static_cast<std::size_t>(b)].data();
        return bands_[kBands - 1].data();
    }

  private:
    static constexpr int kBands = 10;
    std::array<std::vector<float>, kBands> bands_;
};

// Phases are 32-bit fixed point: a full cycle is 2^32, so they wrap for free.
using Ph = std::uint32_t;
constexpr int kFracBits = 32 - 11;  // 2^11 == kTableSize
static_assert(kTableSize == 1 << 11);

inline Ph toPh(double cycles) {
    return static_cast<Ph>(static_cast<std::int64_t>(std::llround(cycles * 4294967296.0)));
}

// A phase step for `freq` Hz, and a phase offset of a (small) signed number of cycles.
inline Ph step(float freq) {
    return static_cast<Ph>(freq * static_cast<float>(4294967296.0 / kRate));
}
inline Ph offset(float cycles) {
    return static_cast<Ph>(static_cast<std::int32_t>(cycles * 4294967296.0f));
}

inline float read(const float* t, Ph phase) {
    Ph i = phase >> kFracBits;
    float f = static_cast<float>(phase & ((1u << kFracBits) - 1)) * (1.0f / (1u << kFracBits));
    return t[i] + f * (t[i + 1] - t[i]);
}

const Wave& sineWave() {
    static const Wave w(1, [](int) { return 1.0; });
    return w;
}
const Wave& brightPiano() {
    static const Wave w(14, [](int h) { return (h == 1 ? 1.0 : 0.8) / std::pow(h, 1.25); });
    return w;
}
const Wave& mellowPiano() {
    static const Wave w(6, [](int h) { return 1.0 / std::pow(h, 2.6); });
    return w;
}
const Wave& softSaw() {
    static const Wave w(16, [](int h) { return 1.0 / std::pow(h, 1.7); });
    return w;
}
const Wave& bassWave() {
    static const Wave w(5, [](int h) {
        static const double a[] = {1.0, 0.45, 0.18, 0.08, 0.03};
        return a[h - 1];
    });
    return w;
}
const Wave& leadWave() {
    static const Wave w(4, [](int h) {
        static const double a[] = {1.0, 0.22, 0.1, 0.04};
        return a[h - 1];
    });
    return w;
}

// A phase that advances by freq / rate each sample.
struct Phase {
    Ph p, inc;
    explicit Phase(double freq, double start = 0) : p(toPh(start)), inc(toPh(freq / kRate)) {}
    Ph next() {
        Ph out = p;
        p += inc;
        return out;
    }
};

// xorshift32: cheap, and the same sequence everywhere.
struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) * (2.0f / 4294967296.0f) - 1.0f;
    }
};

// Chamberlin state-variable filter; stable for cutoffs below about a sixth of the rate.
struct Svf {
    float lp = 0, bp = 0;
    float band(float x, float cutoff, float damping) {
        float f = 2.0f * std::sin(static_cast<float>(M_PI) * std::min(cutoff, 7000.0f) /
                                  static_cast<float>(kRate));
        float hp = x - lp - damping * bp;
        bp += f * hp;
        lp += f * bp;
        return bp;
    }
};

struct HighPass {
    float a, px = 0, py = 0;
    explicit HighPass(float cutoff) {
        float rc = 1.0f / (kTwoPi * cutoff);
        a = rc / (rc + 1.0f / static_cast<float>(kRate));
    }
    float next(float x) {
        py = a * (py + x - px);
        px = x;
        return py;
    }
};

// exp(-t / seconds), one sample at a time.
struct Decay {
    float v = 1, k;
    explicit Decay(float seconds) : k(std::exp(-1.0f / (seconds * static_cast<float>(kRate)))) {}
    float next() {
        float out = v;
        v *= k;
        return out;
    }
};

// ---------------------------------------------------------------- envelopes

struct Envelope {
    std::size_t attack, held, i = 0;
    float perAttack, perRelease, sustain, k, d = 1;
    Envelope(const SynthVoice& v, std::size_t heldFrames)
        : attack(static_cast<std::size_t>(v.attack * kRate)),
          held(heldFrames),
          perAttack(1.0f / static_cast<float>(std::max<std::size_t>(attack, 1))),
          perRelease(1.0f / std::max(v.release * static_cast<float>(kRate), 1.0f)),
          sustain(v.sustain),
          k(static_cast<float>(std::exp(-1.0 / (std::max(v.decay, 0.0005f) * kRate)))) {}
    float next() {
        float level;
        if (i < attack) {
            level = static_cast<float>(i + 1) * perAttack;
        } else {
            d *= k;
            level = sustain + (1.0f - sustain) * d;
        }
        if (i >= held) {
            float r = 1.0f - static_cast<float>(i - held) * perRelease;
            level *= r > 0 ? r * r : 0.0f;
        }
        ++i;
        return level;
    }
};

double freqOf(int pitch) {
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

std::size_t soundFrames(const SynthVoice& v, std::size_t held) {
    double seconds = soundSeconds(v, static_cast<double>(held) / kRate);
    return static_cast<std::size_t>(std::max(seconds * kRate, 1.0));
}

// ---------------------------------------------------------------- instruments

// Writes one note (at full velocity) into out[0..n).
void renderNote(const SynthVoice& v, double freq, std::size_t held, float* out, std::size_t n,
                std::uint32_t seed) {
    Envelope env(v, held);
    Noise noise(seed);
    const float fr = static_cast<float>(freq);
    auto secs = [](std::size_t i) { return static_cast<float>(i) / static_cast<float>(kRate); };
    switch (v.instrument) {
        case Instrument::Piano: {
            const float* bright = brightPiano().For(freq);
            const float* mellow = mellowPiano().For(freq);
            Phase a(freq), b(freq * 1.0007, 0.3f);
            float brightness = 1, fade = std::exp(-1.0f / (0.18f * static_cast<float>(kRate)));
            for (std::size_t i = 0; i < n; ++i) {
                float pa = a.next();
                float m = read(mellow, pa);
                float s = m + brightness * (read(bright, pa) - m) + 0.5f * read(mellow, b.next());
                brightness *= fade;
                out[i] = 0.67f * s * env.next();
            }
            break;
        }
        case Instrument::EPiano: {
            const float* sine = sineWave().For(freq);
            Phase c(freq), m(freq);
            float index = 1, fade = std::exp(-1.0f / (0.45f * static_cast<float>(kRate)));
            for (std::size_t i = 0; i < n; ++i) {
                float mod = (0.9f * index + 0.12f) * read(sine, m.next()) / kTwoPi;
                out[i] = read(sine, c.next() + offset(mod)) * env.next();
                index *= fade;
            }
            break;
        }
        case Instrument::Pad: {
            // One saw in the middle and two quieter ones detuned unevenly around it: a slow
            // shimmer that never cancels the note out.
            const float* saw = softSaw().For(freq);
            Phase a(freq * 0.9975, (seed & 0xff) / 256.0), b(freq),
                c(freq * 1.0018, ((seed >> 8) & 0xff) / 256.0);
            for (std::size_t i = 0; i < n; ++i) {
                float s = read(saw, b.next()) + 0.35f * (read(saw, a.next()) + read(saw, c.next()));
                out[i] = 0.6f * s * env.next();
            }
            break;
        }
        case Instrument::Bass: {
            const float* w = bassWave().For(freq);
            Phase a(freq);
            for (std::size_t i = 0; i < n; ++i) out[i] = read(w, a.next()) * env.next();
            break;
        }
        case Instrument::Lead: {
            const float* w = leadWave().For(freq);
            const float* sine = sineWave().For(5);
            Phase vib(5.2);
            Ph p = 0;
            for (std::size_t i = 0; i < n; ++i) {
                float depth = 0.004f * std::min(1.0f, secs(i) / 0.4f);
                p += step(fr * (1.0f + depth * read(sine, vib.next())));
                out[i] = (read(w, p) + 0.02f * noise.next()) * env.next();
            }
            break;
        }
        case Instrument::Pluck: {
            // Karplus-Strong: a burst of soft noise circulating in a delay line one period
            // long, losing its highs on every pass.
            double period = kRate / freq;
            std::size_t len = static_cast<std::size_t>(period) + 2;
            std::vector<float> line(len);
            float lp = 0, mean = 0;
            for (auto& x : line) {
                lp += 0.4f * (noise.next() - lp);
                x = lp;
                mean += lp;
            }
            mean /= static_cast<float>(len);
            for (auto& x : line) x -= mean;
            float gain = static_cast<float>(std::exp(-1.0 / (std::max(v.decay, 0.01f) * freq)));
            double frac = period - std::floor(period);
            std::size_t whole = static_cast<std::size_t>(period);
            std::size_t w = 0;
            float prev = 0;
            SynthVoice held1 = v;
            held1.sustain = 1;  // the delay line does the decay; the envelope only releases
            Envelope rel(held1, held);
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t r0 = (w + len - whole) % len, r1 = (r0 + len - 1) % len;
                float x = static_cast<float>((1 - frac) * line[r0] + frac * line[r1]);
                float y = gain * 0.5f * (x + prev);
                prev = x;
                line[w] = y;
                w = (w + 1) % len;
                out[i] = 1.6f * y * rel.next();
            }
            break;
        }
        case Instrument::Bell: {
            const float* sine = sineWave().For(freq * 3.5);
            const float* carrier = sineWave().For(freq);
            Phase c(freq), m(freq * 3.5);
            float index = 1, fade = std::exp(-1.0f / (0.35f * static_cast<float>(kRate)));
            for (std::size_t i = 0; i < n; ++i) {
                float mod = (1.6f * index + 0.25f) * read(sine, m.next()) / kTwoPi;
                out[i] = read(carrier, c.next() + offset(mod)) * env.next();
                index *= fade;
            }
            break;
        }
        case Instrument::Marimba: {
            const float* sine = sineWave().For(freq);
            const float* high = sineWave().For(freq * 4);
            Phase a(freq), b(freq * 4);
            float h = 0.35f, fade = std::exp(-1.0f / (0.05f * static_cast<float>(kRate)));
            bool overtone = freq * 4 < 16000;
            for (std::size_t i = 0; i < n; ++i) {
                float s = read(sine, a.next());
                float pb = b.next();
                if (overtone) s += h * read(high, pb);
                h *= fade;
                out[i] = s * env.next();
            }
            break;
        }
        case Instrument::Knock: {
            // A falling thump for the door's body and a short burst of resonant noise for
            // the knuckle on the wood.
            const float* sine = sineWave().For(freq * 3);
            Ph p = 0;
            Svf wood;
            Decay burst(0.012f), sweep(0.012f);
            for (std::size_t i = 0; i < n; ++i) {
                p += step(fr * (1.0f + 1.2f * sweep.next()));
                float body = read(sine, p);
                float tap = wood.band(noise.next(), fr * 3.2f, 0.35f) * burst.next();
                out[i] = (0.8f * body + 0.9f * tap) * env.next();
            }
            break;
        }
        case Instrument::Kick: {
            const float* sine = sineWave().For(freq * 3);
            Ph p = 0;
            Decay sweep(0.03f), snap(0.003f);
            for (std::size_t i = 0; i < n; ++i) {
                p += step(fr * (1.0f + 2.0f * sweep.next()));
                float click = 0.25f * noise.next() * snap.next();
                out[i] = (read(sine, p) + click) * env.next();
            }
            break;
        }
        case Instrument::Hat: {
            HighPass h1(6000), h2(6000);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = h2.next(h1.next(noise.next())) * env.next();
            break;
        }
        case Instrument::Click: {
            const float* sine = sineWave().For(freq);
            Phase a(freq);
            HighPass hp(3000);
            Decay tick(0.004f), snap(0.0015f);
            for (std::size_t i = 0; i < n; ++i) {
                float s =
                    read(sine, a.next()) * tick.next() + 0.3f * hp.next(noise.next()) * snap.next();
                out[i] = s * env.next();
            }
            break;
        }
        case Instrument::Swish: {
            // Paper: band-passed noise whose centre rises while the page turns, with a few
            // crackles in it.
            Svf band;
            float heldSecs = std::max(secs(held), 0.02f);
            for (std::size_t i = 0; i < n; ++i) {
                float t = std::min(secs(i) / heldSecs, 1.0f);
                float x = noise.next();
                float crackle = (noise.s & 0x7ff) == 0 ? 1.5f * x : 0.0f;
                float s = band.band(x + crackle, fr * (1.0f + 2.0f * t), 0.9f);
                out[i] = s * env.next();
            }
            break;
        }
        case Instrument::Ring: {
            // A hammer striking a small bell twenty times a second while the note is held;
            // let go, the bell rings out.
            const float* s1 = sineWave().For(freq);
            const float* s2 = sineWave().For(freq * 2);
            const float* s3 = sineWave().For(freq * 2.76);
            const float* lfo = sineWave().For(20);
            Phase a(freq), b(freq * 2), c(freq * 2.76), hammer(20, 0.75f);
            for (std::size_t i = 0; i < n; ++i) {
                float s =
                    read(s1, a.next()) + 0.45f * read(s2, b.next()) + 0.25f * read(s3, c.next());
                float hm = 0.5f + 0.5f * read(lfo, hammer.next());
                float strike = i < held ? 0.35f + 0.65f * hm * hm : 1.0f;
                out[i] = 0.6f * s * strike * env.next();
            }
            break;
        }
        case Instrument::Tone: {
            const float* sine = sineWave().For(freq * 12 / 11);
            Phase a(freq), b(freq * 12 / 11);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = 0.5f * (read(sine, a.next()) + read(sine, b.next())) * env.next();
            break;
        }
    }
}

// ---------------------------------------------------------------- effects

// A delay line whose output feeds back into itself.
class Delay {
  public:
    Delay(std::size_t length, float feedback)
        : buf_(std::max<std::size_t>(length, 1)), fb_(feedback) {}
    float process(float x) {
        float y = buf_[i_];
        buf_[i_] = x + fb_ * y;
        if (++i_ == buf_.size()) i_ = 0;
        return y;
    }

  private:
    std::vector<float> buf_;
    std::size_t i_ = 0;
    float fb_;
};

// A small Schroeder reverb: parallel damped combs shared by both channels, then a chain of
// all-passes per channel, of slightly different lengths for width. It runs at half the
// sample rate (a reverb's tail holds little treble), and its lines live in one block with
// fixed-count loops so the state stays in registers.
class Reverb {
  public:
    explicit Reverb(float room) : fb_(0.7f + 0.28f * room) {
        static constexpr std::size_t combs[kCombs] = {558, 638, 711, 778};
        static constexpr std::size_t passes[kPasses] = {278, 220, 170};
        std::size_t total = 0;
        for (std::size_t c : combs) total += c;
        for (std::size_t a : passes) total += 2 * a + 12;
        mem_.assign(total, 0.0f);
        float* at = mem_.data();
        for (int k = 0; k < kCombs; ++k) {
            comb_[k] = {at, combs[k], 0};
            at += combs[k];
        }
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kPasses; ++k) {
                std::size_t len = passes[k] + (c ? 12 : 0);
                pass_[c][k] = {at, len, 0};
                at += len;
            }
    }
    float combs(float x) {
        float sum = 0;
        for (int k = 0; k < kCombs; ++k) {
            Line& c = comb_[k];
            float y = c.buf[c.at];
            store_[k] = y * 0.7f + store_[k] * 0.3f;
            c.buf[c.at] = x + store_[k] * fb_;
            if (++c.at == c.len) c.at = 0;
            sum += y;
        }
        return sum;
    }
    float diffuse(int channel, float x) {
        for (int k = 0; k < kPasses; ++k) {
            Line& a = pass_[channel][k];
            float b = a.buf[a.at];
            a.buf[a.at] = x + b * 0.5f;
            x = b - x;
            if (++a.at == a.len) a.at = 0;
        }
        return x;
    }

  private:
    static constexpr int kCombs = 4, kPasses = 3;
    struct Line {
        float* buf;
        std::size_t len, at;
    };
    std::vector<float> mem_;
    Line comb_[kCombs];
    Line pass_[2][kPasses];
    float store_[kCombs] = {};
    float fb_;
};

// Echo and reverb over the mix in place, a stretch of frames at a time: the same samples
// however the frames are cut, since every stretch but the last is of even length and the
// reverb's pairs stay as they are.
class EffectsPass {
  public:
    virtual ~EffectsPass() = default;
    // Runs over up to about `count` more frames; true once every frame is done.
    virtual bool Step(std::size_t count) = 0;
};

template <int Channels>
class EffectsRun final : public EffectsPass {
  public:
    EffectsRun(const SynthScore& s, std::vector<float>* ch, std::size_t frames)
        : echo_(s.echoMix > 0 && s.echoBeats > 0),
          reverb_(s.reverbMix > 0),
          echoes_(
              Channels,
              Delay(static_cast<std::size_t>(std::llround(s.echoBeats * 60.0 / s.tempo * kRate)),
                    s.echoFeedback)),
          room_(s.reverbRoom),
          wet_(s.reverbMix * 0.8f),
          echoMix_(s.echoMix),
          frames_(frames) {
        for (int c = 0; c < Channels; ++c) data_[c] = ch[c].data();
        // A loop first runs over its own last seconds, so the effects' tails at the start
        // are the ones its end leaves: the join stays seamless.
        if (s.looping()) {
            warming_ = true;
            at_ = frames - std::min(frames, static_cast<std::size_t>(4 * kRate));
        }
    }

    bool Step(std::size_t count) override {
        count = std::max<std::size_t>(2, count & ~std::size_t{1});
        const std::size_t to = at_ + count >= frames_ ? frames_ : at_ + count;
        run(at_, to, !warming_);
        at_ = to;
        if (at_ < frames_) return false;
        if (!warming_) return true;
        warming_ = false;
        at_ = 0;
        return false;
    }

  private:
    // Frames go in pairs: the reverb sees their average and its output is interpolated.
    void run(std::size_t from, std::size_t to, bool write) {
        float** data = data_;
        for (std::size_t i = from; i < to; i += 2) {
            const std::size_t j = std::min(i + 1, to - 1);
            const bool pair = j != i;
            float in = 0;
            for (int c = 0; c < Channels; ++c) in += data[c][i] + data[c][j];
            const float tank = reverb_ ? room_.combs(in * (0.5f / Channels)) : 0.0f;
            for (int c = 0; c < Channels; ++c) {
                const float w = reverb_ ? wet_ * room_.diffuse(c, tank) : 0.0f;
                float a = data[c][i], b = data[c][j];
                if (echo_) {
                    Delay& e = echoes_[static_cast<std::size_t>(c)];
                    a += echoMix_ * e.process(data[c][i]);
                    if (pair) b += echoMix_ * e.process(data[c][j]);
                }
                if (write) {
                    data[c][i] = a + 0.5f * (last_[c] + w);
                    if (pair) data[c][j] = b + w;
                }
                last_[c] = w;
            }
        }
    }

    const bool echo_, reverb_;
    std::vector<Delay> echoes_;
    Reverb room_;
    const float wet_, echoMix_;
    const std::size_t frames_;
    float* data_[Channels] = {};
    float last_[Channels] = {};
    bool warming_ = false;
    std::size_t at_ = 0;
};

// The effects the score asks for, or null for none.
std::unique_ptr<EffectsPass> startEffects(const SynthScore& s, std::vector<float>* ch, int channels,
                                          std::size_t frames) {
    if (!(s.echoMix > 0 && s.echoBeats > 0) && !(s.reverbMix > 0)) return nullptr;
    if (channels == 2) return std::make_unique<EffectsRun<2>>(s, ch, frames);
    return std::make_unique<EffectsRun<1>>(s, ch, frames);
}

std::size_t beatFrame(double beats, double tempo) {
    return static_cast<std::size_t>(std::llround(beats * 60.0 / tempo * kRate));
}

// out[i] += gain * in[i], four at a time so the compiler can use vector instructions.
void addScaled(float* out, const float* in, float gain, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        float a[4];
        std::copy(in + i, in + i + 4, a);
        for (int k = 0; k < 4; ++k) out[i + static_cast<std::size_t>(k)] += gain * a[k];
    }
    for (; i < n; ++i) out[i] += gain * in[i];
}

Pcm silence() {
    Pcm pcm;
    pcm.samples.assign(static_cast<std::size_t>(Synth::kSilentSeconds * kRate), 0);
    return pcm;
}

}  // namespace

std::size_t SynthScore::frames() const {
    if (looping()) return std::max<std::size_t>(1, beatFrame(loopBeats, tempo));
    double end = 0;
    for (const auto& v : voices) end = std::max(end, v.end);
    return std::max<std::size_t>(
        1, beatFrame(end, tempo) + static_cast<std::size_t>(std::llround(tail * kRate)));
}

namespace {
// The frames of the echo and reverb, the peak scan or the output that one step runs over:
// a few milliseconds of work.
constexpr std::size_t kFramesPerStep = 16384;
}  // namespace

struct SynthRendering::State {
    SynthScore score;
    std::size_t frames = 0;
    int channels = 1;
    std::vector<float> mix[2];
    std::vector<float> note;
    std::uint32_t seed = 0x2545f491u;
    std::size_t voice = 0, next = 0;  // the next note to render
    enum class Stage { Notes, Effects, Peak, Output, Done } stage = Stage::Notes;
    std::unique_ptr<EffectsPass> effects;
    std::size_t at = 0;  // the next frame of the peak scan or the output
    float peak = 0;
    Pcm pcm;
};

SynthRendering::SynthRendering(const SynthScore& score) : s_(std::make_unique<State>()) {
    s_->score = score;
    s_->frames = score.frames();
    s_->channels = score.channels == 2 ? 2 : 1;
    for (int c = 0; c < s_->channels; ++c) s_->mix[c].assign(s_->frames, 0.0f);
}

SynthRendering::~SynthRendering() = default;
SynthRendering::SynthRendering(SynthRendering&&) noexcept = default;
SynthRendering& SynthRendering::operator=(SynthRendering&&) noexcept = default;

bool SynthRendering::done() const {
    return s_->stage == State::Stage::Done;
}

bool SynthRendering::Step(std::size_t notes) {
    State& st = *s_;
    const SynthScore& score = st.score;
    const std::size_t frames = st.frames;
    const int channels = st.channels;
    switch (st.stage) {
        case State::Stage::Notes:
            for (; st.voice < score.voices.size() && notes > 0; ++st.voice, st.next = 0) {
                const SynthVoice& v = score.voices[st.voice];
                // Constant-power panning.
                float angle = (v.pan + 1.0f) * 0.25f * static_cast<float>(M_PI);
                float gains[2] = {channels == 2 ? std::cos(angle) * 1.4142f : 1.0f,
                                  std::sin(angle) * 1.4142f};
                for (; st.next < v.notes.size() && notes > 0; ++st.next) {
                    const SynthNote& n = v.notes[st.next];
                    std::size_t start = beatFrame(n.start, score.tempo);
                    std::size_t held = beatFrame(n.start + n.length, score.tempo) - start;
                    std::size_t count = soundFrames(v, held);
                    if (!score.looping()) {
                        if (start >= frames) continue;
                        count = std::min(count, frames - start);
                    }
                    --notes;
                    st.note.assign(count, 0.0f);
                    st.seed = st.seed * 1664525u + 1013904223u;
                    renderNote(v, freqOf(n.pitch), held, st.note.data(), count, st.seed);
                    float g = v.volume * n.velocity;
                    for (int c = 0; c < channels; ++c) {
                        std::vector<float>& out = st.mix[c];
                        float gc = g * gains[c];
                        // In a loop, what rings past the end folds back onto the start.
                        std::size_t at = score.looping() ? start % frames : start;
                        for (std::size_t done = 0; done < count;) {
                            std::size_t run = std::min(count - done, frames - at);
                            addScaled(out.data() + at, st.note.data() + done, gc, run);
                            done += run;
                            at = 0;
                        }
                    }
                }
                if (st.next < v.notes.size()) return false;
            }
            if (st.voice < score.voices.size()) return false;
            st.stage = State::Stage::Effects;
            return false;
        case State::Stage::Effects:
            if (!st.effects) st.effects = startEffects(score, st.mix, channels, frames);
            if (st.effects && !st.effects->Step(kFramesPerStep)) return false;
            st.effects.reset();
            st.stage = State::Stage::Peak;
            return false;
        case State::Stage::Peak: {
            const std::size_t to = std::min(frames, st.at + kFramesPerStep);
            for (int c = 0; c < channels; ++c)
                for (std::size_t i = st.at; i < to; ++i)
                    st.peak = std::max(st.peak, std::abs(st.mix[c][i]));
            st.at = to;
            if (st.at < frames) return false;
            if (!score.looping()) {
                // A short fade so a one-shot cut in the middle of a sound ends without a click.
                std::size_t fade = std::min<std::size_t>(frames, 220);
                for (int c = 0; c < channels; ++c)
                    for (std::size_t i = 0; i < fade; ++i)
                        st.mix[c][frames - 1 - i] *=
                            static_cast<float>(i) / static_cast<float>(fade);
            }
            st.pcm.channels = channels;
            st.pcm.samples.resize(frames * static_cast<std::size_t>(channels));
            st.at = 0;
            st.stage = State::Stage::Output;
            return false;
        }
        case State::Stage::Output: {
            const float gain = st.peak > 1e-9f ? score.peak / st.peak * 32767.0f : 0.0f;
            const std::size_t to = std::min(frames, st.at + kFramesPerStep);
            const auto stride = static_cast<std::size_t>(channels);
            for (int c = 0; c < channels; ++c) {
                std::int16_t* out = st.pcm.samples.data() + c;
                const float* in = st.mix[c].data();
                for (std::size_t i = st.at; i < to; ++i) {
                    float x = std::clamp(in[i] * gain, -32767.0f, 32767.0f);
                    out[i * stride] = static_cast<std::int16_t>(x + (x < 0 ? -0.5f : 0.5f));
                }
            }
            st.at = to;
            if (st.at < frames) return false;
            for (auto& m : st.mix) std::vector<float>().swap(m);
            st.stage = State::Stage::Done;
            return true;
        }
        case State::Stage::Done:
            return true;
    }
    return true;
}

Pcm SynthRendering::Take() {
    while (!Step(static_cast<std::size_t>(-1))) {
    }
    return std::move(s_->pcm);
}

Pcm Synth::Render(const SynthScore& score) {
    return SynthRendering(score).Take();
}

Pcm Synth::Synthesize(std::string_view text, std::string_view name) {
    std::string error;
    auto score = Parse(text, &error);
    if (!score) {
        Log::Write("Sound " + std::string(name) + ": " + error);
        return silence();
    }
    return Render(*score);
}

double Synth::Length(std::string_view text, std::string_view name) {
    std::string error;
    auto score = Parse(text, &error);
    if (!score) {
        Log::Write("Sound " + std::string(name) + ": " + error);
        return silence().seconds();
    }
    return score->seconds();
}

AudioClipRef Synth::LoadClip(std::string name, std::string path) {
    auto text = Resources::Current()->LoadText(path);
    if (!text) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->length = static_cast<float>(Length(*text, path));
    clip->name = std::move(name);
    clip->path = std::move(path);
    return clip;
}

std::vector<std::uint8_t> Synth::ToWav(const Pcm& pcm) {
    const auto channels = static_cast<std::uint32_t>(pcm.channels);
    const auto bytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(bytes));
    std::size_t at = 0;
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(t[i]);
    };
    tag("RIFF");
    put(36 + bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // integer PCM
    put(channels, 2);
    put(Pcm::kSampleRate, 4);
    put(Pcm::kSampleRate * 2u * channels, 4);
    put(2 * channels, 2);
    put(16, 2);
    tag("data");
    put(bytes, 4);
    for (std::int16_t s : pcm.samples) put(static_cast<std::uint16_t>(s), 2);
    return out;
}

}  // namespace sb
