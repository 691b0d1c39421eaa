// Small value types for positions, sizes and colours.
#pragma once

#include <cmath>
#include <cstdint>

namespace sb {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Exact comparison with no tolerance, so values that went through rounding arithmetic may
    // compare unequal.
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }

    // Moves `from` toward `to` by at most `maxStep`, never past it.
    static Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
        Vec3 d = to - from;
        float dist = d.Length();
        // Returning the target itself makes arrival exact, free of rounding. The zero test keeps a
        // negative step between equal points from dividing by zero below.
        if (dist <= maxStep || dist == 0.0f) return to;
        // From (0,0,0) to (3,4,0) with a step of 2, the distance is 5, the factor 0.4 and the
        // result (1.2, 1.6, 0).
        return from + d * (maxStep / dist);
    }
};

struct Color {
    // Opaque white unless set.
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color x, Color y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

}  // namespace sb
