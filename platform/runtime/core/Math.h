// Vector, rotation and colour types of the runtime, on GLM. Angles that cross the
// runtime's interface are in degrees; rotations are unit quaternions.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace rt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Forward{0, 0, 1};  // +Z is forward, +Y up, +X right (left-handed view)

// Rotation from Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
// The Euler angles in degrees (each in 0..360) that Euler() maps back to the rotation.
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, Vec3 axis);
// A rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Up);

float Clamp01(float v);
float Lerp(float a, float b, float t);           // t clamped to 0..1
float InverseLerp(float a, float b, float v);    // clamped to 0..1
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
float Magnitude(Vec3 v);
Vec3 Normalized(Vec3 v);  // zero for a (near) zero vector
float Distance(Vec3 a, Vec3 b);
// Angle between two directions in degrees, 0..180.
float Angle(Vec3 from, Vec3 to);

// Ken Perlin's improved gradient noise (the 2002 reference algorithm), in about -1..1.
// It is 0 at every lattice point and repeats every 256 units along each axis.
double ImprovedNoise(double x, double y, double z);
// Two-dimensional Perlin noise in about 0..1: the z = 0 slice of ImprovedNoise,
// moved to 0..1. Smooth, so neighbouring inputs give neighbouring values (fire
// flicker, wandering lights).
float PerlinNoise(float x, float y);

}  // namespace math
}  // namespace rt
