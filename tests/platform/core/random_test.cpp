/*
 * Checks seeded integer draws for repeatability, bounds and empty ranges. The generator's state is
 * shared by all callers, so tests that depend on the sequence seed it first.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace sb {
namespace {

std::vector<int> draws(int n, int lo, int hi) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(Random::Range(lo, hi));
    return v;
}

TEST(Random, TheSameSeedRepeatsTheSameSequence) {
    Random::Seed(42);
    const auto first = draws(50, 0, 1000);
    Random::Seed(42);
    EXPECT_EQ(draws(50, 0, 1000), first);
    Random::Seed(43);
    EXPECT_NE(draws(50, 0, 1000), first);
}

TEST(Random, StaysInItsHalfOpenRangeAndReachesEveryValue) {
    Random::Seed(7);
    struct Case {
        int lo, hi;
    };
    // The ranges at both ends of int catch arithmetic that overflows when a width or an offset is
    // computed.
    for (const Case c : {Case{0, 1}, Case{0, 5}, Case{-3, 3}, Case{INT_MAX - 2, INT_MAX},
                         Case{INT_MIN, INT_MIN + 3}, Case{INT_MIN, INT_MAX}}) {
        SCOPED_TRACE(::testing::Message() << "[" << c.lo << ", " << c.hi << ")");
        std::set<int> seen;
        for (int v : draws(500, c.lo, c.hi)) {
            EXPECT_GE(v, c.lo);
            EXPECT_LT(v, c.hi);
            seen.insert(v);
        }
        // Widened before subtracting, since INT_MAX - INT_MIN does not fit in an int.
        const long long width = static_cast<long long>(c.hi) - c.lo;
        // Only narrow ranges can be covered by 500 draws. The fixed seed makes the outcome the
        // same on each run.
        if (width <= 6) {
            EXPECT_EQ(static_cast<long long>(seen.size()), width);
        }
    }
}

// An upper bound at or below the lower one gives the lower bound, even where the two are as far
// apart as int allows.
TEST(Random, AnEmptyRangeGivesItsMinimum) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
}

}  // namespace
}  // namespace sb
