// Uniform whole numbers for the game's random picks (music, cross-promotion). One shared
// generator with a documented sequence, so Seed makes a run repeat exactly on every platform.
#pragma once

#include <cstdint>

namespace sb {

class Random {
  public:
    // A uniform value in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Restarts the sequence; until the first call the generator is seeded unpredictably.
    static void Seed(std::uint32_t seed);
};

}  // namespace sb
