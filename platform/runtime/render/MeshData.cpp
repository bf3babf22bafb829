#include "platform/runtime/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

constexpr float kPi = 3.14159265358979f;

void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t AddVertex(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back({p, n});
    return uint32_t(m.vertices.size() - 1);
}

// One face of a box: normal n, and u, v with cross(u, v) = n.
void AddBoxFace(MeshData& m, Vec3 n, Vec3 u, Vec3 v) {
    const Vec3 c = n * 0.5f;
    const uint32_t i0 = AddVertex(m, c - u * 0.5f - v * 0.5f, n);
    const uint32_t i1 = AddVertex(m, c + u * 0.5f - v * 0.5f, n);
    const uint32_t i2 = AddVertex(m, c + u * 0.5f + v * 0.5f, n);
    const uint32_t i3 = AddVertex(m, c - u * 0.5f + v * 0.5f, n);
    AddTriangle(m, i0, i1, i2);
    AddTriangle(m, i0, i2, i3);
}

MeshData Box() {
    MeshData m;
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    AddBoxFace(m, x, y, z);
    AddBoxFace(m, -x, z, y);
    AddBoxFace(m, y, z, x);
    AddBoxFace(m, -y, x, z);
    AddBoxFace(m, z, x, y);
    AddBoxFace(m, -z, y, x);
    return m;
}

MeshData Plane() {
    MeshData m;
    AddBoxFace(m, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    for (auto& v : m.vertices) v.position.y = 0;
    return m;
}

// A point of a profile swept around the Y axis: radius, height and the normal's
// radial and vertical parts.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Sweeps a profile (bottom to top) around Y. Rings of zero radius (poles, apexes)
// produce no degenerate triangles.
void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = uint32_t(m.vertices.size());
    const int ring = segments + 1;
    for (const ProfilePoint& p : profile) {
        const Vec2 n = glm::normalize(Vec2{p.nr, p.ny});
        for (int i = 0; i <= segments; ++i) {
            const float t = 2 * kPi * float(i % segments) / float(segments);
            const float c = std::cos(t), s = std::sin(t);
            AddVertex(m, {p.r * c, p.y, p.r * s}, {n.x * c, n.y, n.x * s});
        }
    }
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const ProfilePoint& lo = profile[k];
        const ProfilePoint& hi = profile[k + 1];
        if (lo.r == hi.r && lo.y == hi.y) continue;  // an empty band
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = base + uint32_t(k * ring + i);
            const uint32_t b = a + uint32_t(ring);
            const uint32_t c = a + 1;
            const uint32_t d = b + 1;
            if (lo.r > 0) AddTriangle(m, a, b, c);
            if (hi.r > 0) AddTriangle(m, b, d, c);
        }
    }
}

// A flat disc at height y facing up (+Y) or down.
void Cap(MeshData& m, float y, float radius, bool up, int segments) {
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    const uint32_t centre = AddVertex(m, {0, y, 0}, n);
    const uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * kPi * float(i) / float(segments);
        AddVertex(m, {radius * std::cos(t), y, radius * std::sin(t)}, n);
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t a = first + uint32_t(i);
        const uint32_t b = first + uint32_t((i + 1) % segments);
        if (up) AddTriangle(m, centre, b, a);
        else AddTriangle(m, centre, a, b);
    }
}

MeshData Cylinder(int segments) {
    MeshData m;
    Revolve(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
    Cap(m, 0.5f, 0.5f, true, segments);
    Cap(m, -0.5f, 0.5f, false, segments);
    return m;
}

MeshData Cone(int segments) {
    MeshData m;
    // The side leans in from (0.5, -0.5) to the apex (0, 0.5): its normal is (1, 0.5).
    Revolve(m, {{0.5f, -0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.5f}}, segments);
    Cap(m, -0.5f, 0.5f, false, segments);
    return m;
}

// Half circles of radius `r` around the centres `lowY` (lower half) and `highY`.
std::vector<ProfilePoint> RoundProfile(float r, float lowY, float highY, int rings) {
    std::vector<ProfilePoint> p;
    const int half = std::max(1, rings / 2);
    for (int k = 0; k <= half; ++k) {
        const float phi = kPi * 0.5f * float(k) / float(half);
        const float r0 = k == 0 ? 0 : r * std::sin(phi);
        p.push_back({r0, lowY - r * std::cos(phi), std::sin(phi), -std::cos(phi)});
    }
    for (int k = 0; k <= half; ++k) {
        const float phi = kPi * 0.5f + kPi * 0.5f * float(k) / float(half);
        const float r0 = k == half ? 0 : r * std::sin(phi);
        p.push_back({r0, highY - r * std::cos(phi), std::sin(phi), -std::cos(phi)});
    }
    return p;
}

MeshData Sphere(int segments) {
    MeshData m;
    Revolve(m, RoundProfile(0.5f, 0, 0, std::max(2, segments / 2)), segments);
    return m;
}

MeshData Capsule(int segments, float aspect) {
    MeshData m;
    const float r = 0.5f / std::max(1.0f, aspect);
    Revolve(m, RoundProfile(r, -0.5f + r, 0.5f - r, std::max(2, segments / 2)), segments);
    return m;
}

}  // namespace

bool MeshShape::operator==(const MeshShape& o) const {
    return kind == o.kind && segments == o.segments && flat == o.flat &&
           (kind != MeshKind::Capsule || aspect == o.aspect);
}

size_t MeshShapeHash::operator()(const MeshShape& s) const {
    size_t h = size_t(s.kind) * 1000003u ^ size_t(s.segments) * 7919u ^ (s.flat ? 1u : 0u);
    if (s.kind == MeshKind::Capsule) h ^= std::hash<float>()(s.aspect) << 1;
    return h;
}

MeshData Flatten(const MeshData& smooth) {
    MeshData flat;
    flat.vertices.reserve(smooth.indices.size());
    flat.indices.reserve(smooth.indices.size());
    for (size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
        const Vec3 a = smooth.vertices[smooth.indices[i]].position;
        const Vec3 b = smooth.vertices[smooth.indices[i + 1]].position;
        const Vec3 c = smooth.vertices[smooth.indices[i + 2]].position;
        const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        for (const Vec3& p : {a, b, c}) flat.indices.push_back(AddVertex(flat, p, n));
    }
    return flat;
}

MeshData BuildMesh(const MeshShape& shape) {
    const int segments = std::clamp(shape.segments, 3, 64);
    MeshData m;
    switch (shape.kind) {
        case MeshKind::Box: return Box();      // faceted by nature
        case MeshKind::Plane: return Plane();  // a single face
        case MeshKind::Cylinder: m = Cylinder(segments); break;
        case MeshKind::Sphere: m = Sphere(segments); break;
        case MeshKind::Capsule: m = Capsule(segments, shape.aspect); break;
        case MeshKind::Cone: m = Cone(segments); break;
    }
    return shape.flat ? Flatten(m) : m;
}

}  // namespace rt
