// The synthesiser's samples turned into the device's format a stretch at a time (the
// browser's mixer, without threads): the same sound SDL_mixer makes of them in one go.
#include "frontend/sdl/sound_conversion.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/synth.h"

namespace {

using sb::Pcm;
using sb::Synth;
using sb::sdl::SoundConversion;

Pcm render(const std::string& name) {
    std::ifstream in(std::string(STAGEBOOK_CONTENT_DIR) + "/Sounds/" + name);
    std::stringstream text;
    text << in.rdbuf();
    auto score = Synth::Parse(text.str());
    EXPECT_TRUE(score) << name;
    return score ? Synth::Render(*score) : Pcm{};
}

// The device opened as the game opens it, on SDL's dummy driver.
class SoundConversionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* was = SDL_getenv("SDL_AUDIODRIVER");
        driver_ = was ? was : "";
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(Pcm::kSampleRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        ASSERT_NE(Mix_QuerySpec(&freq_, &format_, &channels_), 0);
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (driver_.empty())
            SDL_setenv("SDL_AUDIODRIVER", "", 1);
        else
            SDL_setenv("SDL_AUDIODRIVER", driver_.c_str(), 1);
    }
    int freq_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::string driver_;
};

TEST_F(SoundConversionTest, InStretchesItIsTheChunkTheMixerMakesInOneGo) {
    Pcm silent;
    silent.samples.assign(22050, 0);
    Pcm stereo;
    stereo.channels = 2;
    for (int i = 0; i < 30001; ++i) {  // an odd length, so the last stretch is short
        stereo.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.05)));
        stereo.samples.push_back(static_cast<std::int16_t>(-8000 * std::sin(i * 0.031)));
    }
    const std::vector<std::pair<std::string, Pcm>> cases = {
        {"a piece of music", render("BostonMusic.score")},
        {"a bell", render("SchoolBell.score")},
        {"silence", silent},
        {"stereo", stereo},
    };
    for (const auto& [name, pcm] : cases) {
        SCOPED_TRACE(name);
        ASSERT_GT(pcm.frames(), 0u);
        const std::vector<std::uint8_t> wav = Synth::ToWav(pcm);
        Mix_Chunk* want =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        ASSERT_NE(want, nullptr) << Mix_GetError();
        SoundConversion conversion(pcm, freq_, format_, channels_);
        int steps = 1;
        while (!conversion.Step(4096)) ++steps;
        EXPECT_EQ(steps, static_cast<int>((pcm.frames() + 4095) / 4096));
        Mix_Chunk* got = conversion.Take();
        ASSERT_NE(got, nullptr) << SDL_GetError();
        EXPECT_EQ(got->allocated, 1) << "the chunk frees its samples";
        ASSERT_EQ(got->alen, want->alen);
        EXPECT_EQ(std::memcmp(got->abuf, want->abuf, got->alen), 0);
        Mix_FreeChunk(got);
        Mix_FreeChunk(want);
    }
}

// A device at another rate (a browser's AudioContext runs at 48000 Hz): the same length as
// SDL's conversion in one go, the tail kept, and the same loudness all along. (SDL's stream
// resampler is not its one-go one: it lags it by a few frames and filters a little
// differently, so the samples are not compared one by one.)
TEST_F(SoundConversionTest, ToAnotherRateItIsResampledAsInOneGo) {
    for (const char* name : {"SchoolBell.score", "BostonMusic.score"}) {
        SCOPED_TRACE(name);
        const Pcm pcm = render(name);
        SDL_AudioCVT cvt;
        ASSERT_GT(SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm.channels),
                                    Pcm::kSampleRate, AUDIO_S16SYS, 2, 48000),
                  0);
        cvt.len = static_cast<int>(pcm.samples.size() * 2);
        std::vector<Uint8> buffer(static_cast<std::size_t>(cvt.len) *
                                  static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(buffer.data(), pcm.samples.data(), static_cast<std::size_t>(cvt.len));
        cvt.buf = buffer.data();
        ASSERT_EQ(SDL_ConvertAudio(&cvt), 0);
        const auto* want = reinterpret_cast<const std::int16_t*>(buffer.data());
        const std::size_t wantSamples = static_cast<std::size_t>(cvt.len_cvt) / 2;

        SoundConversion conversion(pcm, 48000, AUDIO_S16SYS, 2);
        while (!conversion.Step(3000)) {
        }
        Mix_Chunk* got = conversion.Take();
        ASSERT_NE(got, nullptr);
        const auto* samples = reinterpret_cast<const std::int16_t*>(got->abuf);
        ASSERT_EQ(got->alen / 2, wantSamples);
        // Loudness in blocks of a fifth of a second, the last one (the tail) included.
        constexpr std::size_t kBlock = 2 * 9600;
        double worst = 0, all = 0;
        for (std::size_t i = 0; i < wantSamples; ++i) all += std::abs(want[i]);
        all /= static_cast<double>(wantSamples);
        for (std::size_t from = 0; from < wantSamples; from += kBlock) {
            const std::size_t to = std::min(wantSamples, from + kBlock);
            double a = 0, b = 0;
            for (std::size_t i = from; i < to; ++i) {
                a += std::abs(samples[i]);
                b += std::abs(want[i]);
            }
            worst = std::max(worst, std::abs(a - b) / std::max(b, 1.0));
        }
        EXPECT_GT(all, 100);
        EXPECT_LT(worst, 0.05) << "a block's loudness differs by this share";
        Mix_FreeChunk(got);
    }
}

// A sound of no samples at all still becomes a chunk (of nothing), never a crash.
TEST_F(SoundConversionTest, NoSamplesGiveAnEmptyChunk) {
    SoundConversion conversion(Pcm{}, freq_, format_, channels_);
    EXPECT_TRUE(conversion.Step(4096));
    Mix_Chunk* got = conversion.Take();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->alen, 0u);
    Mix_FreeChunk(got);
}

}  // namespace
