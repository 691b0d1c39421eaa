#include "platform/core/random.h"

#include <random>

namespace sb {
namespace {

// mt19937's output sequence is fixed by the C++ standard; the standard distributions are
// not, which is why Range draws its own values below.
std::mt19937& engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Rejects the top few outputs that would make low values more likely than high ones.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    std::uint32_t draw = 0;
    do {
        draw = static_cast<std::uint32_t>(engine()());
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + draw % span);
}

void Random::Seed(std::uint32_t seed) {
    engine().seed(seed);
}

}  // namespace sb
