/*
 * Converts between Euler angles in degrees and quaternions, offers small scalar and vector
 * helpers, and computes gradient noise. Euler and EulerAngles share one rotation order and must
 * change together. The direction helpers lean on Normalized, which gives zero for tiny vectors, so
 * degenerate input is caught before a division. The functions keep no state between calls.
 */
#include "platform/runtime/core/Math.h"

#include <algorithm>
#include <cmath>

namespace rt::math {

Quat Euler(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Right);
    const Quat qy = glm::angleAxis(r.y, Up);
    const Quat qz = glm::angleAxis(r.z, Forward);
    // Quaternion products act from right to left, so qz turns first. EulerAngles reads its matrix
    // on the basis of this order.
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerAngles(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Matrix of the rotation; with R = Ry * Rx * Rz: m[2][1] = -sin(x).
    const glm::mat3 m = glm::mat3_cast(q);
    // Rounding can push the entry slightly past 1, where asin would give NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0, z = 0;
    // Near a pitch of 90 degrees up or down (beyond about 89.2) the Y and Z turns share an axis
    // and the entries used here approach 0, so their angles can no longer be told apart.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Z stays 0 and Y takes the whole remaining turn, read from the first column, which is
        // (cos y, 0, -sin y) when z is 0.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    // Brings an angle into 0..360: fmod keeps the sign, so -30 becomes 330. A value that would
    // round to a full turn, such as 359.9996, becomes 0.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), Normalized(axis));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalized(forward);
    // Without a direction the result is the identity; the first component of the quaternion is w.
    if (glm::length(f) < 1e-6f) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(up, f);
    // When up is parallel to the direction, the cross product vanishes and another up is needed:
    // the world's Up, or Forward if the direction itself is nearly vertical. Looking along (0, 1,
    // 0) then gives a right vector of (-1, 0, 0).
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? Up : Forward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    // The columns are where the X, Y and Z axes end up: right, up and forward.
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) {
    // Avoids dividing by zero on an empty range. A falling range works: InverseLerp(10, 0, 5) is
    // 0.5.
    if (a == b) return 0;
    return Clamp01((v - a) / (b - a));
}
float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot: from 9 towards 10 with a step of 3 the
    // result is 10, from 0 it is 3.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // The test for 0 matters when maxDistance is negative, since the division below would
    // otherwise be by zero.
    if (len <= maxDistance || len == 0) return target;
    return current + d / len * maxDistance;
}
float Magnitude(Vec3 v) { return glm::length(v); }
Vec3 Normalized(Vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3{0};
}
float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
float Angle(Vec3 from, Vec3 to) {
    const float d = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (d < 1e-15f) return 0;
    // The clamp keeps rounding from taking parallel vectors outside the range of acos.
    return glm::degrees(std::acos(std::clamp(glm::dot(from, to) / d, -1.0f, 1.0f)));
}

namespace {

// The reference permutation, listed twice so that index arithmetic needs no wrap.
constexpr int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask does the wrapping: the table has 256 entries, while sums such as Perm(X) + Y + 1 reach
// 511.
int Perm(int i) { return kPermutation[i & 255]; }
// Maps 0, 0.5 and 1 to themselves with zero slope at both ends, so neighbouring cells join without
// a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Mix(double t, double a, double b) { return a + t * (b - a); }
// The dot product of (x, y, z) with one of twelve edge directions picked by the hash.
double Grad(int hash, double x, double y, double z) {
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

}  // namespace

double ImprovedNoise(double x, double y, double z) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    // Flooring before the mask keeps negative input continuous: -0.25 lies in cell -1, masked to
    // 255, at offset 0.75.
    const int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = Fade(x), v = Fade(y), w = Fade(z);
    // A and B hash the cell's two x sides; the second letter picks the y side, and the + 1 further
    // down picks the far z side.
    const int A = Perm(X) + Y, AA = Perm(A) + Z, AB = Perm(A + 1) + Z;
    const int B = Perm(X + 1) + Y, BA = Perm(B) + Z, BB = Perm(B + 1) + Z;
    // Blends the eight corner values along x, then y, then z. Each Grad gets the offset from its
    // own corner, hence the x - 1, y - 1 and z - 1.
    return Mix(w,
               Mix(v, Mix(u, Grad(Perm(AA), x, y, z), Grad(Perm(BA), x - 1, y, z)),
                   Mix(u, Grad(Perm(AB), x, y - 1, z), Grad(Perm(BB), x - 1, y - 1, z))),
               Mix(v, Mix(u, Grad(Perm(AA + 1), x, y, z - 1), Grad(Perm(BA + 1), x - 1, y, z - 1)),
                   Mix(u, Grad(Perm(AB + 1), x, y - 1, z - 1), Grad(Perm(BB + 1), x - 1, y - 1, z - 1))));
}

float PerlinNoise(float x, float y) { return float((ImprovedNoise(x, y, 0) + 1) * 0.5); }

}  // namespace rt::math
