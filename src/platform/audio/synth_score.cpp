// Reading a score: the text format described in synth.h, checked line by line, with the
// bounds that keep any score cheap to render.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "platform/audio/synth.h"
#include "platform/audio/synth_internal.h"
#include "platform/core/std_compat.h"

namespace sb {
namespace {

using namespace synth_detail;

struct Defaults {
    const char* name;
    Instrument instrument;
    float attack, decay, sustain, release;
};
const Defaults kInstruments[] = {
    {"piano", Instrument::Piano, 0.003f, 1.1f, 0.0f, 0.25f},
    {"epiano", Instrument::EPiano, 0.002f, 1.6f, 0.0f, 0.3f},
    {"pad", Instrument::Pad, 0.6f, 1.5f, 0.8f, 1.2f},
    {"bass", Instrument::Bass, 0.005f, 0.5f, 0.5f, 0.08f},
    {"pluck", Instrument::Pluck, 0.001f, 1.5f, 0.0f, 0.08f},
    {"bell", Instrument::Bell, 0.002f, 1.4f, 0.0f, 2.0f},
    {"lead", Instrument::Lead, 0.05f, 0.6f, 0.8f, 0.18f},
    {"marimba", Instrument::Marimba, 0.001f, 0.5f, 0.0f, 0.15f},
    {"knock", Instrument::Knock, 0.0005f, 0.06f, 0.0f, 0.05f},
    {"kick", Instrument::Kick, 0.001f, 0.2f, 0.0f, 0.05f},
    {"hat", Instrument::Hat, 0.001f, 0.04f, 0.0f, 0.03f},
    {"click", Instrument::Click, 0.0005f, 0.01f, 0.0f, 0.01f},
    {"swish", Instrument::Swish, 0.04f, 0.12f, 0.15f, 0.06f},
    {"ring", Instrument::Ring, 0.003f, 1.0f, 1.0f, 0.25f},
    {"tone", Instrument::Tone, 0.01f, 1.0f, 1.0f, 0.02f},
};

bool toNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    if (s[0] == '+') s.remove_prefix(1);
    auto [end, ec] = compat::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// A number or a fraction "a/b".
bool toBeats(std::string_view s, double& out) {
    auto slash = s.find('/');
    if (slash == std::string_view::npos) return toNumber(s, out);
    double a = 0, b = 0;
    if (!toNumber(s.substr(0, slash), a) || !toNumber(s.substr(slash + 1), b) || b == 0)
        return false;
    out = a / b;
    return true;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool isName(std::string_view s) {
    if (s.empty() || s.size() > 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string quoted(std::string_view s) {
    std::string out = "'";
    out.append(s.substr(0, 40));
    return out + "'";
}

class Parser {
  public:
    std::optional<SynthScore> run(std::string_view text, std::string* error) {
        std::size_t pos = 0;
        while (pos <= text.size() && ok()) {
            std::size_t nl = text.find('\n', pos);
            std::string_view line =
                text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            ++line_;
            statement(line);
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
        if (ok()) finish();
        if (!ok()) {
            if (error) *error = error_;
            return std::nullopt;
        }
        return std::move(score_);
    }

  private:
    bool ok() const { return error_.empty(); }
    bool fail(const std::string& what) {
        if (ok()) error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }
    bool failScore(const std::string& what) {
        if (ok()) error_ = what;
        return false;
    }

    bool number(const std::vector<std::string_view>& w, std::size_t i, double lo, double hi,
                double& out) {
        if (i >= w.size()) return fail(std::string(w[0]) + " needs a value");
        if (!toNumber(w[i], out)) return fail("not a number: " + quoted(w[i]));
        if (out < lo || out > hi)
            return fail(std::string(w[0]) + " must be between " + trim(lo) + " and " + trim(hi));
        return true;
    }
    static std::string trim(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }

    void statement(std::string_view line) {
        // "#" opens a comment only at the start of a word: in "F#4" it is a sharp.
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' &&
                (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                line = line.substr(0, i);
                break;
            }
        auto w = words(line);
        if (w.empty()) return;
        if (auto colon = w[0].find(':'); colon != std::string_view::npos) {
            std::string_view name = w[0].substr(0, colon);
            std::size_t at = line.find(':');
            sequence(name, line.substr(at + 1));
            return;
        }
        double v = 0;
        std::string_view key = w[0];
        if (key == "tempo") {
            if (number(w, 1, 20, 400, v)) score_.tempo = v;
        } else if (key == "loop") {
            if (number(w, 1, 0.25, 1024, v)) score_.loopBeats = v;
        } else if (key == "tail") {
            if (number(w, 1, 0, 10, v)) score_.tail = v;
        } else if (key == "stereo") {
            score_.channels = 2;
        } else if (key == "mono") {
            score_.channels = 1;
        } else if (key == "peak") {
            if (number(w, 1, 0.01, 1, v)) score_.peak = static_cast<float>(v);
        } else if (key == "reverb") {
            if (number(w, 1, 0, 1, v)) score_.reverbMix = static_cast<float>(v);
            if (w.size() > 2 && number(w, 2, 0, 1, v)) score_.reverbRoom = static_cast<float>(v);
        } else if (key == "echo") {
            if (number(w, 1, 0.01, 8, v)) score_.echoBeats = v;
            if (number(w, 2, 0, 0.9, v)) score_.echoFeedback = static_cast<float>(v);
            if (number(w, 3, 0, 1, v)) score_.echoMix = static_cast<float>(v);
        } else if (key == "voice") {
            voice(w);
        } else {
            fail("unknown statement " + quoted(key));
        }
    }

    void voice(const std::vector<std::string_view>& w) {
        if (w.size() < 3) {
            fail("voice needs a name and an instrument");
            return;
        }
        if (!isName(w[1])) {
            fail("bad voice name " + quoted(w[1]));
            return;
        }
        if (find(w[1])) {
            fail("voice " + quoted(w[1]) + " is declared twice");
            return;
        }
        if (score_.voices.size() >= kMaxVoices) {
            fail("too many voices");
            return;
        }
        const Defaults* d = nullptr;
        for (const auto& i : kInstruments)
            if (w[2] == i.name) d = &i;
        if (!d) {
            fail("unknown instrument " + quoted(w[2]));
            return;
        }
        SynthVoice v;
        v.name = std::string(w[1]);
        v.instrument = d->instrument;
        v.attack = d->attack;
        v.decay = d->decay;
        v.sustain = d->sustain;
        v.release = d->release;
        for (std::size_t i = 3; i < w.size(); i += 2) {
            std::string_view k = w[i];
            std::vector<std::string_view> kv{k};
            if (i + 1 < w.size()) kv.push_back(w[i + 1]);
            double x = 0;
            if (k == "vol") {
                if (!number(kv, 1, 0, 4, x)) return;
                v.volume = static_cast<float>(x);
            } else if (k == "pan") {
                if (!number(kv, 1, -1, 1, x)) return;
                v.pan = static_cast<float>(x);
            } else if (k == "oct") {
                if (!number(kv, 1, -4, 4, x)) return;
                v.octave = static_cast<int>(std::lround(x));
            } else if (k == "attack") {
                if (!number(kv, 1, 0, 10, x)) return;
                v.attack = static_cast<float>(x);
            } else if (k == "decay") {
                if (!number(kv, 1, 0.001, 30, x)) return;
                v.decay = static_cast<float>(x);
            } else if (k == "sustain") {
                if (!number(kv, 1, 0, 1, x)) return;
                v.sustain = static_cast<float>(x);
            } else if (k == "release") {
                if (!number(kv, 1, 0, 10, x)) return;
                v.release = static_cast<float>(x);
            } else {
                fail("unknown voice setting " + quoted(k));
                return;
            }
        }
        score_.voices.push_back(std::move(v));
        lengths_[score_.voices.back().name] = 1.0;
    }

    SynthVoice* find(std::string_view name) {
        for (auto& v : score_.voices)
            if (v.name == name) return &v;
        return nullptr;
    }

    // "C#4" -> MIDI number; false when the text is not a note.
    static bool pitch(std::string_view s, int& out) {
        static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (s.size() < 2) return false;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        if (letter < 'A' || letter > 'G') return false;
        int p = semis[letter - 'A'];
        std::size_t i = 1;
        if (s[i] == '#') {
            ++p;
            ++i;
        } else if (s[i] == 'b' && i + 1 < s.size()) {
            --p;
            ++i;
        }
        double oct = 0;
        if (!toNumber(s.substr(i), oct) || oct != std::floor(oct) || oct < -1 || oct > 9)
            return false;
        out = (static_cast<int>(oct) + 1) * 12 + p;
        return true;
    }

    // Reads ":beats" and "@velocity" suffixes from s.
    bool suffixes(std::string_view s, double& length, float& velocity) {
        while (!s.empty()) {
            char kind = s[0];
            std::size_t next = s.find_first_of(":@", 1);
            std::string_view value = s.substr(1, next == std::string_view::npos ? next : next - 1);
            double x = 0;
            if (kind == ':') {
                if (!toBeats(value, x) || x <= 0 || x > 64)
                    return fail("bad length " + quoted(value) + " (beats, more than 0, up to 64)");
                length = x;
            } else if (kind == '@') {
                if (!toNumber(value, x) || x < 0 || x > 1)
                    return fail("bad velocity " + quoted(value) + " (0 to 1)");
                velocity = static_cast<float>(x);
            } else {
                return fail("unexpected " + quoted(s));
            }
            s = next == std::string_view::npos ? std::string_view() : s.substr(next);
        }
        return true;
    }

    bool addNote(SynthVoice& v, int midi, double start, double length, float velocity) {
        midi += 12 * v.octave;
        if (midi < 12 || midi > 120) return fail("note out of range");
        if (++notes_ > kMaxNotes) return fail("too many notes");
        v.notes.push_back({start, length, midi, velocity});
        return true;
    }

    void sequence(std::string_view name, std::string_view s) {
        SynthVoice* v = find(name);
        if (!v) {
            fail("no voice called " + quoted(name) + " (declare it with 'voice')");
            return;
        }
        double& length = lengths_[v->name];
        struct Group {
            std::size_t firstNote;
            double start;
        };
        std::vector<Group> groups;
        std::size_t p = 0;
        auto isStop = [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) || c == '[' || c == ']' ||
                   c == '(' || c == ')' || c == '|';
        };
        auto word = [&] {
            std::size_t start = p;
            while (p < s.size() && !isStop(s[p])) ++p;
            return s.substr(start, p - start);
        };
        while (p < s.size() && ok()) {
            char c = s[p];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '|') {
                ++p;
            } else if (c == '(') {
                if (groups.size() >= kMaxNesting) {
                    fail("repeats nested too deeply");
                    return;
                }
                groups.push_back({v->notes.size(), v->end});
                ++p;
            } else if (c == ')') {
                ++p;
                if (groups.empty()) {
                    fail("')' without '('");
                    return;
                }
                std::string_view times = word();
                double n = 0;
                if (times.size() < 2 || times[0] != '*' || !toNumber(times.substr(1), n) ||
                    n != std::floor(n) || n < 1 || n > kMaxRepeat) {
                    fail("a group needs a repeat count such as ')*2' (1 to 256)");
                    return;
                }
                Group g = groups.back();
                groups.pop_back();
                std::size_t count = v->notes.size() - g.firstNote;
                double span = v->end - g.start;
                if (count * static_cast<std::size_t>(n) + notes_ > kMaxNotes) {
                    fail("too many notes");
                    return;
                }
                for (int k = 1; k < static_cast<int>(n); ++k)
                    for (std::size_t i = 0; i < count; ++i) {
                        SynthNote copy = v->notes[g.firstNote + i];
                        copy.start += span * k;
                        v->notes.push_back(copy);
                        ++notes_;
                    }
                v->end = g.start + span * n;
            } else if (c == '[') {
                ++p;
                std::vector<int> chord;
                while (p < s.size() && s[p] != ']') {
                    if (std::isspace(static_cast<unsigned char>(s[p]))) {
                        ++p;
                        continue;
                    }
                    std::string_view n = word();
                    int midi = 0;
                    if (n.empty() || !pitch(n, midi)) {
                        fail("not a note in a chord: " + quoted(n.empty() ? s.substr(p, 1) : n));
                        return;
                    }
                    chord.push_back(midi);
                }
                if (p >= s.size()) {
                    fail("'[' without ']'");
                    return;
                }
                ++p;
                if (chord.empty()) {
                    fail("an empty chord");
                    return;
                }
                float velocity = 1;
                if (!suffixes(word(), length, velocity)) return;
                for (int midi : chord)
                    if (!addNote(*v, midi, v->end, length, velocity)) return;
                v->end += length;
            } else if (c == ']') {
                fail("']' without '['");
                return;
            } else {
                std::string_view w = word();
                std::size_t cut = w.find_first_of(":@");
                std::string_view head = w.substr(0, cut);
                std::string_view tail = cut == std::string_view::npos ? "" : w.substr(cut);
                float velocity = 1;
                int midi = 0;
                bool rest = head == "r" || head == "R";
                if (!rest && !pitch(head, midi)) {
                    fail("not a note: " + quoted(w));
                    return;
                }
                if (!suffixes(tail, length, velocity)) return;
                if (!rest && !addNote(*v, midi, v->end, length, velocity)) return;
                v->end += length;
            }
        }
        if (ok() && !groups.empty()) fail("'(' without ')'");
    }

    void finish() {
        double end = 0;
        std::size_t count = 0;
        for (const auto& v : score_.voices) {
            end = std::max(end, v.end);
            count += v.notes.size();
        }
        if (count == 0) {
            failScore("the score has no notes");
            return;
        }
        double beats = std::max(end, score_.loopBeats);
        double seconds = beats * 60.0 / score_.tempo + (score_.looping() ? 0 : score_.tail);
        if (seconds > Synth::kMaxSeconds) {
            failScore("the sound is longer than 120 seconds");
            return;
        }
        // Rendering costs the time every note sounds: bound it, so no score can stall a load.
        double sounding = 0;
        for (const auto& v : score_.voices)
            for (const auto& n : v.notes)
                sounding += soundSeconds(v, n.length * 60.0 / score_.tempo);
        if (sounding > Synth::kMaxSoundingSeconds)
            failScore("too many notes sound at once (" + std::to_string(std::lround(sounding)) +
                      " seconds of notes in all, at most 1500)");
    }

    SynthScore score_;
    std::map<std::string, double, std::less<>> lengths_;  // the length in force per voice
    std::size_t notes_ = 0;
    int line_ = 0;
    std::string error_;
};

}  // namespace

std::optional<SynthScore> Synth::Parse(std::string_view text, std::string* error) {
    return Parser().run(text, error);
}

}  // namespace sb
