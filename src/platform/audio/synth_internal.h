// What the score reader and the renderer share: the bounds a score must keep and how long a
// note sounds. Private to the synthesiser.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/audio/synth.h"

namespace sb::synth_detail {

constexpr std::size_t kMaxNotes = 50000;
constexpr std::size_t kMaxVoices = 32;
constexpr int kMaxRepeat = 256;
constexpr std::size_t kMaxNesting = 8;

// How long a note sounds: held plus its release, or less when it dies away first (-60 dB).
inline double soundSeconds(const SynthVoice& v, double held) {
    double natural = v.sustain > 0 ? 1e9 : v.attack + 6.9 * v.decay;
    return std::min(held + v.release, natural);
}

}  // namespace sb::synth_detail
