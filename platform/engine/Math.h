#pragma once
#include <cmath>

// Vectors, rotations and scalar helpers in the world frame: Y up, Z forward, X right (left-handed).
// Everything is single-precision on purpose: gameplay tuning was done against float arithmetic.
// Angles are degrees at every public edge.

namespace bd {

namespace mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;

float Clamp(float value, float lo, float hi);
int Clamp(int value, int lo, int hi);
float Clamp01(float value);
// Fraction clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Interpolates along the shorter way round the circle.
float LerpAngle(float a, float b, float t);
// Shortest signed difference from current to target, in -180..180.
float DeltaAngle(float current, float target);
// Steps by at most maxDelta and never passes target.
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Wraps t into 0..length.
float Repeat(float t, float length);
// Bounces t between 0 and length.
float PingPong(float t, float length);
// Equal within a tolerance relative to the larger magnitude, with a floor for values near zero.
bool Approximately(float a, float b);
// Critically damped spring towards target; velocity is the caller's state between calls.
// Reaches target in roughly smoothTime seconds, never overshoots, and moves at most maxSpeed.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// 1 for zero and positive values, -1 otherwise.
float Sign(float value);

}  // namespace mathf

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    float Magnitude() const;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float Magnitude() const;
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Vectors shorter than 1e-5 come back as zero rather than as noise blown up to unit length.
    Vec3 Normalized() const;

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }

    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator+(Vec3 a) { return a; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    constexpr Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    constexpr Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison; use Distance or mathf::Approximately for tolerance.
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
};

constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross(Up, Forward) == Right, Cross(Forward, Right) == Up.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Distance(Vec3 a, Vec3 b);
// Fraction clamped to 0..1.
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
// Steps at most maxDelta along the straight line and never passes target.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Removes the component along normal (which need not be unit length); a zero normal leaves v.
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);
// Unsigned angle in degrees, 0..180; 0 if either vector is zero.
float Angle(Vec3 a, Vec3 b);
Vec3 ClampMagnitude(Vec3 v, float maxLength);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    Quat Inverse() const;
    // A zero quaternion normalises to the identity.
    Quat Normalized() const;
    // Each angle in 0..360, pitch (x) taken in -90..90 before wrapping, so the decomposition is
    // the one Euler() would have been given for an upright yaw/pitch/roll.
    Vec3 EulerAngles() const;

    // Degrees, applied roll (z) first, then pitch (x), then yaw (y): Euler(v) == Y * X * Z.
    // Positive pitch tips Forward down, positive yaw turns Forward to Right.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z);
    // A zero axis gives the identity.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Faces forward while keeping up as near to `up` as possible (no roll). A zero forward gives
    // the identity; a forward parallel to up pitches straight there from Forward.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Shortest rotation taking direction a to direction b.
    static Quat FromToRotation(Vec3 a, Vec3 b);
    static float Dot(Quat a, Quat b);
    // Fraction clamped to 0..1; both interpolations take the shorter path.
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    // Normalised linear blend; cheaper than Slerp, uneven speed.
    static Quat Lerp(Quat a, Quat b, float t);
    // Turns by at most maxDegrees and never passes to.
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
    // Angle in degrees of the rotation between a and b, 0..180.
    static float Angle(Quat a, Quat b);
};

// Composition: (a * b) * v == a * (b * v). Inline: poses are composed on every hot path.
inline Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Vec3 operator*(Quat q, Vec3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part; assumes q is unit length.
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline Quat Quat::Inverse() const {
    float sqrLength = x * x + y * y + z * z + w * w;
    if (sqrLength <= 0.0f) return Identity();
    if (sqrLength == 1.0f) return {-x, -y, -z, w};   // what dividing by one gives, without the division
    float inv = 1.0f / sqrLength;
    return {-x * inv, -y * inv, -z * inv, w * inv};
}

inline Quat Quat::Normalized() const {
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1.1920929e-7f) return Identity();   // FLT_EPSILON
    // Most poses are unit length to the last bit already; dividing by one would change nothing.
    if (length == 1.0f) return *this;
    return {x / length, y / length, z / length, w / length};
}

inline Quat Quat::Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

inline float Dot(Quat a, Quat b) { return Quat::Dot(a, b); }
inline Quat Slerp(Quat a, Quat b, float t) { return Quat::Slerp(a, b, t); }
inline Quat SlerpUnclamped(Quat a, Quat b, float t) { return Quat::SlerpUnclamped(a, b, t); }
inline Quat Lerp(Quat a, Quat b, float t) { return Quat::Lerp(a, b, t); }
inline Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    return Quat::RotateTowards(from, to, maxDegrees);
}
inline float Angle(Quat a, Quat b) { return Quat::Angle(a, b); }

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }

    friend constexpr bool operator==(Color a, Color b) = default;
};

// Fraction clamped to 0..1, alpha included.
Color Lerp(Color a, Color b, float t);

}  // namespace bd
