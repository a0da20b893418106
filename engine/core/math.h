/*
 * Supplies the arithmetic that object transforms are built from: a point is scaled with mul,
 * turned with Quat::rotate and then shifted by addition. Quaternions are taken to have unit
 * length; nothing here normalises them.
 */
#pragma once
// Small value types shared by the whole engine: vectors, a z-rotation quaternion, colours.
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 mul(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Exact comparison, without a tolerance; Object's setters rely on it to skip writes that
    // change nothing.
    bool operator==(const Vec3&) const = default;
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(sqrMagnitude()); }
    Vec2 xy() const { return {x, y}; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    // Linear interpolation with t clamped to [0, 1].
    static Vec3 lerp(Vec3 a, Vec3 b, float t) {
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
};

// A rotation quaternion. The game only ever rotates about z, but composition is general.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat fromZDegrees(float degrees) {
        // This is half the angle in radians: 90 degrees gives 0.785, so z and w are both about
        // 0.707, and zDegrees() gets back atan2(1, 0), which is 90.
        float h = degrees * 3.14159265358979f / 360.0f;
        return {0, 0, std::sin(h), std::cos(h)};
    }
    // The rotation about z in degrees, in (-180, 180].
    float zDegrees() const { return std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * 57.29577951f; }
    // The right-hand rotation is applied first, so a world rotation is the parent's times the
    // local one; swapping them gives another result in general.
    Quat operator*(const Quat& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Negating the vector part inverts a quaternion of unit length only.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Vec3 rotate(Vec3 v) const {
        // v' = q v q^-1, expanded.
        float tx = 2 * (y * v.z - z * v.y), ty = 2 * (z * v.x - x * v.z), tz = 2 * (x * v.y - y * v.x);
        // With t as twice the cross product of the vector part and v, this is v + w * t + the
        // cross product of the vector part and t.
        return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx)};
    }
    bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
