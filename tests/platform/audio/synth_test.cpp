// The synthesiser: lengths, levels, loops that join, pitch, and scores that cannot be read.
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_resources.h"

namespace fs = std::filesystem;
using namespace sb;

namespace {

// Every score of the game, by file name, with its text.
std::vector<std::pair<std::string, std::string>> gameScores() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : fs::directory_iterator(fs::path(STAGEBOOK_CONTENT_DIR) / "Sounds")) {
        if (entry.path().extension() != ".score") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        out.emplace_back(entry.path().filename().string(), text.str());
    }
    return out;
}

SynthScore parse(const std::string& text) {
    std::string error;
    auto score = Synth::Parse(text, &error);
    EXPECT_TRUE(score.has_value()) << error << "\n" << text;
    return score.value_or(SynthScore{});
}

int peakOf(const Pcm& pcm) {
    int peak = 0;
    for (std::int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// One channel of the samples, as floats.
std::vector<float> channel(const Pcm& pcm, int c) {
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(c); i < pcm.samples.size();
         i += static_cast<std::size_t>(pcm.channels))
        out.push_back(pcm.samples[i] / 32768.0f);
    return out;
}

float rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return static_cast<float>(std::sqrt(sum / double(std::max<std::size_t>(1, to - from))));
}

}  // namespace

TEST(Synth, LengthIsTheLoopOrTheLastBeatPlusTheTail) {
    struct Case {
        const char* score;
        double seconds;
    };
    const Case cases[] = {
        // A loop lasts its beats exactly, whatever rings past the end.
        {"tempo 120\nloop 8\nvoice v pad release 3\nv: C4:8", 4.0},
        {"tempo 90\nloop 3\nvoice v piano\nv: C4:1", 2.0},
        // A one-shot ends at its last beat (rests count) plus the tail.
        {"tempo 60\ntail 0.5\nvoice v piano\nv: C4:1 r:1", 2.5},
        {"tempo 120\nvoice v bell\nv: (C5:1/2)*4", 1.3},
        {"tempo 60\ntail 0\nvoice a piano\nvoice b bass\na: C4:1\nb: C2:2/3 D2 E2 F2",
         2.0 + 2.0 / 3},
        {"tempo 60\ntail 0.2\nvoice v knock\nv: [C3 G3]:0.5 ((C3:1/4)*2 r:1/4)*3",
         0.5 + 2.25 + 0.2},
    };
    for (const Case& c : cases) {
        SynthScore score = parse(c.score);
        EXPECT_NEAR(score.seconds(), c.seconds, 1.0 / Pcm::kSampleRate) << c.score;
        EXPECT_DOUBLE_EQ(Synth::Length(c.score, "case"), score.seconds()) << c.score;
        Pcm pcm = Synth::Render(score);
        EXPECT_EQ(pcm.frames(), score.frames()) << c.score;
        EXPECT_EQ(pcm.samples.size(), pcm.frames() * static_cast<std::size_t>(pcm.channels));
    }
}

TEST(Synth, TheLoudestSampleIsThePeakAskedFor) {
    for (double peak : {0.05, 0.3, 0.7, 1.0}) {
        std::ostringstream text;
        text << "tempo 100\nstereo\npeak " << peak << "\nreverb 0.5\necho 0.5 0.6 0.8\n"
             << "voice a pad vol 3\nvoice b kick vol 4\na: [C3 E3 G3 C4 E4]:4\nb: (C2:1/4)*16\n";
        Pcm pcm = Synth::Render(parse(text.str()));
        EXPECT_NEAR(peakOf(pcm), peak * 32767, 1.0) << "peak " << peak;
    }
}

TEST(Synth, ALoopJoinsItsEndToItsStart) {
    // A chord held over the end of the loop, with echo and reverb behind it: what rings on
    // must sound at the start, and the step from the last sample to the first must be no
    // bigger than the steps inside the clip.
    const char* text =
        "tempo 60\nloop 4\nstereo\nreverb 0.4 0.8\necho 0.5 0.5 0.3\n"
        "voice v pad attack 0.05 release 2\nv: r:3 [C4 E4 G4]:1\n";
    Pcm pcm = Synth::Render(parse(text));
    for (int c = 0; c < 2; ++c) {
        std::vector<float> x = channel(pcm, c);
        EXPECT_GT(rms(x, 0, 22050), 0.01f) << "the release of the last chord opens the loop";
        float largest = 0;
        for (std::size_t i = 1; i < x.size(); ++i)
            largest = std::max(largest, std::abs(x[i] - x[i - 1]));
        EXPECT_LE(std::abs(x.front() - x.back()), largest);
    }
}

TEST(Synth, AOneShotStartsAndEndsInSilence) {
    for (const char* instrument : {"piano", "pad", "bass", "bell", "ring", "tone", "knock"}) {
        std::string text = std::string("tempo 60\ntail 0.1\nvoice v ") + instrument + "\nv: C4:2\n";
        Pcm pcm = Synth::Render(parse(text));
        ASSERT_GT(pcm.frames(), 100u);
        EXPECT_LT(std::abs(pcm.samples.front()), 2000) << instrument;
        EXPECT_EQ(pcm.samples.back(), 0) << instrument << " is cut with a fade";
    }
}

TEST(Synth, NotesSoundAtTheirPitch) {
    // Zero crossings of a marimba note, whose overtone dies within a few hundredths of a
    // second: two per period.
    struct Case {
        const char* note;
        const char* voice;
        double hertz;
    };
    const Case cases[] = {
        {"A4", "", 440.0},   {"A3", "", 220.0},        {"C4", "", 261.63},      {"F#4", "", 369.99},
        {"Bb3", "", 233.08}, {"A4", " oct -1", 220.0}, {"A3", " oct 1", 440.0},
    };
    for (const Case& c : cases) {
        std::string text = std::string("tempo 60\nvoice v marimba decay 2 sustain 1") + c.voice +
                           "\nv: " + c.note + ":1\n";
        std::vector<float> x = channel(Synth::Render(parse(text)), 0);
        const std::size_t from = 8820, to = 8820 + 22050;  // 0.2 s to 0.7 s
        int crossings = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if ((x[i - 1] < 0) != (x[i] < 0)) ++crossings;
        EXPECT_NEAR(crossings / 2.0 / 0.5, c.hertz, 3.0) << c.note << c.voice;
    }
}

TEST(Synth, PanningPlacesAVoice) {
    Pcm pcm = Synth::Render(parse("tempo 60\nstereo\nvoice v bass pan -1\nv: C3:1\n"));
    ASSERT_EQ(pcm.channels, 2);
    std::vector<float> left = channel(pcm, 0), right = channel(pcm, 1);
    EXPECT_GT(rms(left, 0, left.size()), 0.1f);
    EXPECT_LT(rms(right, 0, right.size()), 0.001f);
    EXPECT_EQ(Synth::Render(parse("tempo 60\nvoice v bass pan -1\nv: C3:1\n")).channels, 1);
}

TEST(Synth, TheSameScoreGivesTheSameSamples) {
    const char* text =
        "tempo 100\nstereo\nvoice a pluck\nvoice b hat\na: C4 E4 G4\nb: (C6:1/4)*12\n";
    EXPECT_EQ(Synth::Render(parse(text)).samples, Synth::Render(parse(text)).samples);
}

TEST(Synth, CommentsAndSharpsAreToldApart) {
    SynthScore score = parse(
        "# a heading\ntempo 90 # the speed\nvoice v piano   #a voice\n"
        "v: F#4:1 C#5 # two sharps\n");
    ASSERT_EQ(score.voices.size(), 1u);
    ASSERT_EQ(score.voices[0].notes.size(), 2u);
    EXPECT_EQ(score.voices[0].notes[0].pitch, 66);
    EXPECT_EQ(score.voices[0].notes[1].pitch, 73);
    EXPECT_DOUBLE_EQ(score.tempo, 90);
}

TEST(Synth, LengthsCarryOverAndRepeatsCopyTheirNotes) {
    SynthScore score = parse("voice v piano\nv: C4:1/2 D4 [E4 G4]:2 F4@0.5 (A4:1/4 r)*3 B4\n");
    const auto& notes = score.voices[0].notes;
    struct Expect {
        double start, length;
        int pitch;
        float velocity;
    };
    const Expect expected[] = {
        {0, 0.5, 60, 1},    {0.5, 0.5, 62, 1}, {1, 2, 64, 1},
        {1, 2, 67, 1},      {3, 2, 65, 0.5f},  {5, 0.25, 69, 1},
        {5.5, 0.25, 69, 1}, {6, 0.25, 69, 1},  {6.5, 0.25, 71, 1},
    };
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_DOUBLE_EQ(notes[i].start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(notes[i].length, expected[i].length) << i;
        EXPECT_EQ(notes[i].pitch, expected[i].pitch) << i;
        EXPECT_FLOAT_EQ(notes[i].velocity, expected[i].velocity) << i;
    }
    EXPECT_DOUBLE_EQ(score.voices[0].end, 6.75);
}

TEST(Synth, AScoreThatCannotBeReadIsNamedInTheLogAndGivesAShortSilence) {
    struct Case {
        std::string score;
        std::string error;
    };
    const Case cases[] = {
        {"", "the score has no notes"},
        {"tempo 90\nvoice v piano\n", "the score has no notes"},
        {"tempo", "line 1: tempo needs a value"},
        {"tempo 0", "line 1: tempo must be between 20 and 400"},
        {"tempo fast", "line 1: not a number: 'fast'"},
        {"tempo 1e999", "line 1: not a number: '1e999'"},
        {"volume 3", "line 1: unknown statement 'volume'"},
        {"voice v", "line 1: voice needs a name and an instrument"},
        {"voice v kazoo", "line 1: unknown instrument 'kazoo'"},
        {"voice v piano\nvoice v bass", "line 2: voice 'v' is declared twice"},
        {"voice v piano vol", "line 1: vol needs a value"},
        {"voice v piano loud 2", "line 1: unknown voice setting 'loud'"},
        {"voice v piano pan 2", "line 1: pan must be between -1 and 1"},
        {"v: C4", "line 1: no voice called 'v' (declare it with 'voice')"},
        {"voice v piano\nv: H4", "line 2: not a note: 'H4'"},
        {"voice v piano\nv: C", "line 2: not a note: 'C'"},
        {"voice v piano\nv: C10", "line 2: not a note: 'C10'"},
        {"voice v piano\nv: C-1", "line 2: note out of range"},
        {"voice v piano\nv: C4:0", "line 2: bad length '0' (beats, more than 0, up to 64)"},
        {"voice v piano\nv: C4:1/0", "line 2: bad length '1/0' (beats, more than 0, up to 64)"},
        {"voice v piano\nv: C4@2", "line 2: bad velocity '2' (0 to 1)"},
        {"voice v piano\nv: [C4 E4", "line 2: '[' without ']'"},
        {"voice v piano\nv: C4]", "line 2: ']' without '['"},
        {"voice v piano\nv: []", "line 2: an empty chord"},
        {"voice v piano\nv: [C4:1 E4]", "line 2: not a note in a chord: 'C4:1'"},
        {"voice v piano\nv: (C4", "line 2: '(' without ')'"},
        {"voice v piano\nv: C4)", "line 2: ')' without '('"},
        {"voice v piano\nv: (C4)", "line 2: a group needs a repeat count such as ')*2' (1 to 256)"},
        {"voice v piano\nv: (C4)*0",
         "line 2: a group needs a repeat count such as ')*2' (1 to 256)"},
        {"voice v piano\nv: (C4)*1000",
         "line 2: a group needs a repeat count such as ')*2' (1 to 256)"},
        {"voice v piano\nv: (((((((((C4)*2)*2)*2)*2)*2)*2)*2)*2)*2",
         "line 2: repeats nested too deeply"},
        {"voice v piano\nv: ((((((((C4:1/64)*256)*256)*256)*256)*256)*256)*256)*256",
         "line 2: too many notes"},
        {"voice v piano\nv: C4:64 (r:64)*256", "the sound is longer than 120 seconds"},
        {"tempo 20\nloop 1024\nvoice v piano\nv: C4", "the sound is longer than 120 seconds"},
        {"voice v pad\nv: ([C4 E4 G4 C5 E5 G5 C6 E6]:1/4)*250", "too many notes sound at once"},
        {std::string("\x00\xff\xfe voice\x01", 8), "line 1: unknown statement"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Synth::Parse(c.score, &error).has_value()) << c.score;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.score;

        LogCapture log;
        Pcm pcm = Synth::Synthesize(c.score, "Sounds/Bad.score");
        EXPECT_TRUE(log.Contains("Sound Sounds/Bad.score: " + error)) << c.score;
        EXPECT_DOUBLE_EQ(pcm.seconds(), Synth::kSilentSeconds);
        EXPECT_TRUE(std::all_of(pcm.samples.begin(), pcm.samples.end(),
                                [](std::int16_t s) { return s == 0; }));
        EXPECT_DOUBLE_EQ(Synth::Length(c.score, "Sounds/Bad.score"), Synth::kSilentSeconds);
    }
}

TEST(Synth, DamagedScoresNeverBreakTheSynthesiser) {
    // Every way of cutting, doubling and scrambling a small score either reads, and then
    // renders to the length it promised, or is refused with a reason.
    const std::string good =
        "tempo 140\nloop 4\nstereo\nreverb 0.3\necho 0.5 0.4 0.2\n"
        "voice a pluck vol 0.5 pan -0.5\nvoice b bell oct 1\n"
        "a: [C4 E4]:1/2 (D4 F#4@0.5)*2 r:1/3 Bb3:2/3\nb: C5:1 | r (E5:1/4)*2\n";
    std::mt19937 rng(7);
    const std::string alphabet = "[]()*:@/|#r-0123456789.ABCbv \n";
    for (int round = 0; round < 200; ++round) {
        std::string text = good;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text.erase(at, 1 + rng() % 6);
                    break;
                case 1:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                default:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
            }
            if (text.empty()) text = "x";
        }
        std::string error;
        auto score = Synth::Parse(text, &error);
        if (!score) {
            EXPECT_FALSE(error.empty()) << text;
            continue;
        }
        if (score->seconds() > 10) continue;  // legal, but slow to render here
        Pcm pcm = Synth::Render(*score);
        EXPECT_EQ(pcm.frames(), score->frames()) << text;
    }
}

TEST(Synth, WavHeaderDescribesTheSamples) {
    Pcm pcm;
    pcm.channels = 2;
    pcm.samples = {1, -1, 300, -300, 32767, -32768};
    std::vector<std::uint8_t> wav = Synth::ToWav(pcm);
    ASSERT_EQ(wav.size(), 44u + 12u);
    auto u32 = [&](std::size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | std::uint32_t(wav[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) { return wav[at] | wav[at + 1] << 8; };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 12u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // integer PCM
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u * 4);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(u32(40), 12u);
    EXPECT_EQ(static_cast<std::int16_t>(u16(52)), 32767);
    EXPECT_EQ(static_cast<std::int16_t>(u16(54)), -32768);
}

TEST(Synth, AClipCarriesItsScorePathAndLength) {
    StaticState::ResetAll();
    MemoryResources resources;
    resources.AddText("Sounds/Tick.score", "tempo 60\ntail 0.25\nvoice v click\nv: C6:1/4\n");
    resources.AddText("Sounds/Broken.score", "tempo 60\nvoice v kazoo\n");
    Resources::Install(&resources);
    LogCapture log;

    AudioClipRef tick = Synth::LoadClip("Tick", "Sounds/Tick.score");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->name, "Tick");
    EXPECT_EQ(tick->path, "Sounds/Tick.score");
    EXPECT_FLOAT_EQ(tick->length, 0.5f);
    EXPECT_TRUE(log.lines().empty());

    AudioClipRef broken = Synth::LoadClip("Broken", "Sounds/Broken.score");
    ASSERT_TRUE(broken) << "a malformed score still gives a (silent) clip";
    EXPECT_FLOAT_EQ(broken->length, static_cast<float>(Synth::kSilentSeconds));
    EXPECT_TRUE(log.Contains("Sound Sounds/Broken.score: line 2: unknown instrument 'kazoo'"));

    EXPECT_FALSE(Synth::LoadClip("Gone", "Sounds/Gone.score")) << "a missing score is no clip";
    Resources::Install(nullptr);
}

TEST(Synth, EveryScoreOfTheGameReads) {
    int count = 0;
    for (const auto& [file, text] : gameScores()) {
        std::string error;
        auto score = Synth::Parse(text, &error);
        ASSERT_TRUE(score) << file << ": " << error;
        if (score->looping()) {
            EXPECT_GE(score->seconds(), 16.0) << file;
            EXPECT_LE(score->seconds(), 30.0) << file;
            // Every voice fills the loop: a voice that runs short or long is a slip of the pen.
            for (const SynthVoice& v : score->voices)
                EXPECT_NEAR(v.end, score->loopBeats, 1e-9) << file << ", voice " << v.name;
        }
        ++count;
    }
    EXPECT_GE(count, 24);
}

// The browser build makes its sounds a few notes and frames at a time between frames; every
// sound of the game must come out as it does in one go.
TEST(Synth, EveryScoreOfTheGameSoundsTheSameMadeInSmallSteps) {
    int count = 0;
    for (const auto& [file, text] : gameScores()) {
        auto score = Synth::Parse(text);
        ASSERT_TRUE(score) << file;
        const Pcm whole = Synth::Render(*score);
        SynthRendering steps(*score);
        int calls = 0;
        while (!steps.Step(count % 2 ? 1 : 3)) ++calls;
        EXPECT_TRUE(steps.done());
        const Pcm stepped = steps.Take();
        EXPECT_EQ(stepped.channels, whole.channels) << file;
        EXPECT_TRUE(stepped.samples == whole.samples) << file;
        // Cut into pieces indeed: the notes, and the effects and the output of every sound.
        EXPECT_GT(calls, 2) << file;
        ++count;
    }
    EXPECT_GE(count, 24);
}
