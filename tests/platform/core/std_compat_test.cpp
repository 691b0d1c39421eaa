// The browser build's library has no floating-point from_chars or to_chars: the stand-ins
// must read and write numbers exactly as the standard ones do here.
#include "platform/core/std_compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace sb;

namespace {

// The yardstick: the library's own shortest text for the value. to_chars writes no terminating
// nul, so the string is cut at the returned pointer.
template <class T>
std::string standardText(T v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
std::string fallbackText(T v) {
    char buf[400];
    auto r = compat::fallback::to_chars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

}  // namespace

// The shortest form that reads back exactly is wanted, plain or with an exponent, whichever is
// shorter: 100 stays "100", while 1e21 becomes "1e+21". The list adds the sign of -0.0, both
// infinities, and the smallest and largest doubles.
TEST(StdCompat, NumbersAreWrittenAsTheStandardWritesThem) {
    const std::vector<double> doubles = {0.0,
                                         -0.0,
                                         1,
                                         -1,
                                         0.5,
                                         100,
                                         1234.5,
                                         1e21,
                                         1e22,
                                         1e-5,
                                         0.0001,
                                         0.1,
                                         1.0 / 3,
                                         2.0 / 3,
                                         123456789012.0,
                                         1e16,
                                         1e300,
                                         5e-324,
                                         std::numeric_limits<double>::max(),
                                         3.14159265358979,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity()};
    for (double v : doubles) EXPECT_EQ(fallbackText(v), standardText(v)) << v;
    // Floats need their own pass: the shortest text for 0.1f is "0.1", while the same value taken
    // as a double needs many more digits.
    const std::vector<float> floats = {0.0f,      1.5f,  0.1f,  1920.0f / 1080.0f,
                                       16.0f / 9, 1e-7f, 3e38f, 100.0f};
    for (float v : floats) EXPECT_EQ(fallbackText(v), standardText(v)) << v;
    // "1234.5" needs six characters and has three, so the call must report the lack of room.
    char small[3];
    EXPECT_EQ(compat::fallback::to_chars(small, small + sizeof small, 1234.5).ec,
              std::errc::value_too_large);
}

TEST(StdCompat, NumbersAreReadAsTheStandardReadsThem) {
    // Some texts are read only in part: "1e" stops after the 1, "0x10" after the 0 and "12,5" at
    // the comma. A leading space or plus sign is refused, and 1e400 is a number out of range.
    const std::vector<std::string> texts = {
        "0",   "1.5",       "-2.25", "1e3", "1e", "0.1x", ".5",    "5.",     " 1",   "+1", "0x10",
        "inf", "-infinity", "nan",   "abc", "",   "-",    "1e400", "-1e400", "12,5", "7"};
    for (const std::string& t : texts) {
        // No text reads as -99, so a fallback that reported success without storing a value would
        // be caught.
        double want = -99, got = -99;
        auto a = std::from_chars(t.data(), t.data() + t.size(), want);
        auto b = compat::fallback::from_chars(t.data(), t.data() + t.size(), got);
        EXPECT_EQ(b.ec, a.ec) << "'" << t << "'";
        // The end position is compared on failure too: it stays at the start for text that is no
        // number, and goes past the digits for one out of range.
        EXPECT_EQ(b.ptr - t.data(), a.ptr - t.data()) << "'" << t << "'";
        // NaN is unequal even to itself, so for it only the error code and the end position count.
        if (a.ec == std::errc() && !std::isnan(want)) {
            EXPECT_EQ(got, want) << "'" << t << "'";
        }
        float wantF = -99, gotF = -99;
        auto c = std::from_chars(t.data(), t.data() + t.size(), wantF);
        auto d = compat::fallback::from_chars(t.data(), t.data() + t.size(), gotF);
        EXPECT_EQ(d.ec, c.ec) << "float '" << t << "'";
        if (c.ec == std::errc() && !std::isnan(wantF)) {
            EXPECT_EQ(gotF, wantF) << "float '" << t << "'";
        }
    }
}
