#include "platform/engine/Math.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cfloat>
#include <cmath>

namespace bd {

namespace {
// The C library's single-precision arc functions round differently on arm64 and x86-64; its
// double-precision ones agree. Angles go through double so that both processors play alike.
float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float Acos(float c) { return static_cast<float>(std::acos(static_cast<double>(c))); }
}  // namespace

namespace mathf {

float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }
int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length) {
    // The clamp catches float rounding that would otherwise return exactly `length`.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // A paused frame leaves the state alone (the overshoot fix below would divide by zero).
    if (deltaTime <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    // Exact critically damped propagator, with e^-x replaced by a cheap rational fit.
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // The approximation can step past the target; stop on it instead.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

}  // namespace mathf

namespace {

constexpr float kNormalizeEpsilon = 1e-5f;

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // -1e-8 + 360 rounds to 360 in float.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}

// Rotation whose columns are the given orthonormal right, up, forward axes.
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Divide by the largest component to keep precision.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace

float Vec2::Magnitude() const { return std::sqrt(x * x + y * y); }

float Vec3::Magnitude() const { return std::sqrt(SqrMagnitude()); }

Vec3 Vec3::Normalized() const {
    float length = Magnitude();
    if (length > kNormalizeEpsilon) return *this / length;
    return Zero();
}

float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, mathf::Clamp01(t)); }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 delta = target - current;
    float distance = delta.Magnitude();
    if (distance <= maxDelta || distance == 0.0f) return target;
    return current + delta * (maxDelta / distance);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
    float sqrLength = normal.SqrMagnitude();
    if (sqrLength < FLT_EPSILON) return v;
    return v - normal * (Dot(v, normal) / sqrLength);
}

float Angle(Vec3 a, Vec3 b) {
    float denominator = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    float cosine = mathf::Clamp(Dot(a, b) / denominator, -1.0f, 1.0f);
    return Acos(cosine) * mathf::Rad2Deg;
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    if (v.SqrMagnitude() > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
}

Vec3 Quat::EulerAngles() const {
    // Entries of the rotation matrix Ry * Rx * Rz that the decomposition needs.
    float m00 = 1.0f - 2.0f * (y * y + z * z);
    float m02 = 2.0f * (x * z + w * y);
    float m10 = 2.0f * (x * y + w * z);
    float m11 = 1.0f - 2.0f * (x * x + z * z);
    float m12 = 2.0f * (y * z - w * x);
    float m20 = 2.0f * (x * z - w * y);
    float m22 = 1.0f - 2.0f * (x * x + y * y);

    // m12 = -sin(pitch); m02, m22 = cos(pitch) * (sin, cos)(yaw). atan2 keeps precision near the poles.
    float cosPitch = std::sqrt(m02 * m02 + m22 * m22);
    float pitch = Atan2(-m12, cosPitch);
    float yaw, roll;
    if (cosPitch > 1e-4f) {
        yaw = Atan2(m02, m22);
        roll = Atan2(m10, m11);
    } else {
        // Straight up or down only yaw +- roll is defined; put it all in yaw.
        yaw = Atan2(-m20, m00);
        roll = 0.0f;
    }
    return {WrapDegrees(pitch * mathf::Rad2Deg), WrapDegrees(yaw * mathf::Rad2Deg),
            WrapDegrees(roll * mathf::Rad2Deg)};
}

Quat Quat::Euler(float x, float y, float z) {
    // Scripts that turn things at a steady speed ask for the same small turn many times a frame
    // (every spinner, every frame at a fixed step): the last answer is kept, keyed by the exact bits
    // of the angles so that a cached answer is the one the arithmetic below would give.
    struct Last {
        bool valid = false;
        uint32_t bits[3] = {};
        Quat q;
    };
    thread_local Last last;
    const uint32_t bits[3] = {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z)};
    if (last.valid && bits[0] == last.bits[0] && bits[1] == last.bits[1] && bits[2] == last.bits[2]) return last.q;
    float hx = x * mathf::Deg2Rad * 0.5f, hy = y * mathf::Deg2Rad * 0.5f, hz = z * mathf::Deg2Rad * 0.5f;
    // A zero angle (most turns are about one axis) needs no sine: sin 0 and cos 0 are exact.
    // Composing with the identity changes no number either, so those products are skipped too.
    auto zero = [](float h) { return h == 0 && !std::signbit(h); };
    Quat q = zero(hy) ? Quat{} : Quat{0, std::sin(hy), 0, std::cos(hy)};
    if (!zero(hx)) q = q * Quat{std::sin(hx), 0, 0, std::cos(hx)};
    if (!zero(hz)) q = q * Quat{0, 0, std::sin(hz), std::cos(hz)};
    last = {true, {bits[0], bits[1], bits[2]}, q};
    return q;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    if (n == Vec3::Zero()) return Identity();
    float half = degrees * mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f == Vec3::Zero()) return Identity();
    Vec3 right = Cross(up.Normalized(), f);
    float rightLength = right.Magnitude();
    if (rightLength < 1e-6f) return FromToRotation(Vec3::Forward(), f);
    right = right / rightLength;
    return FromBasis(right, Cross(f, right), f);
}

Quat Quat::FromToRotation(Vec3 a, Vec3 b) {
    Vec3 from = a.Normalized(), to = b.Normalized();
    if (from == Vec3::Zero() || to == Vec3::Zero()) return Identity();
    float d = bd::Dot(from, to);
    if (d < -0.999999f) {
        // Opposite: any perpendicular axis works; prefer one that keeps a horizontal turn level.
        Vec3 axis = Cross(Vec3::Right(), from);
        if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vec3::Up(), from);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(from, to);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quat::Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, mathf::Clamp01(t)); }

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    float cosine = Dot(a, b);
    // q and -q are the same rotation; pick the sign that makes the arc shorter.
    if (cosine < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    float wa, wb;
    if (cosine > 0.9995f) {
        // Nearly equal: the sine ratio loses precision, and a straight blend is as good.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = Acos(std::min(cosine, 1.0f));
        float sine = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sine;
        wb = std::sin(t * theta) / sine;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
    t = mathf::Clamp01(t);
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float wa = 1.0f - t, wb = t * sign;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float Quat::Angle(Quat a, Quat b) {
    // atan2 of the relative rotation stays accurate for tiny angles, where acos(dot) would not.
    Quat relative = a.Inverse() * b;
    float sine = std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
    return 2.0f * Atan2(sine, std::fabs(relative.w)) * mathf::Rad2Deg;
}

Color Lerp(Color a, Color b, float t) {
    t = mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace bd
