#include "platform/runtime/render/MeshData.h"

#include <algorithm>
#include <array>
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


// A flat convex polygon with normal n, its corners in any order: sorted around
// their centre and fanned so that every triangle winds along n.
void AddConvexFace(MeshData& m, std::vector<Vec3> corners, Vec3 n) {
    Vec3 centre{0};
    for (const Vec3& p : corners) centre += p;
    centre /= float(corners.size());
    const Vec3 u = glm::normalize(corners[0] - centre);
    const Vec3 v = glm::cross(n, u);
    std::sort(corners.begin(), corners.end(), [&](const Vec3& a, const Vec3& b) {
        return std::atan2(glm::dot(a - centre, v), glm::dot(a - centre, u)) <
               std::atan2(glm::dot(b - centre, v), glm::dot(b - centre, u));
    });
    const uint32_t first = uint32_t(m.vertices.size());
    for (const Vec3& p : corners) AddVertex(m, p, n);
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
        const Vec3 a = corners[0], b = corners[i], c = corners[i + 1];
        if (glm::dot(glm::cross(b - a, c - a), n) >= 0) AddTriangle(m, first, first + i, first + i + 1);
        else AddTriangle(m, first, first + i + 1, first + i);
    }
}

// The chamfered box is the hull of the points with one coordinate at +-0.5 and
// the other two at +-(0.5 - bevel): for each of the 26 directions of the cube's
// faces, edges and corners, the points furthest along it form one flat face.
MeshData BevelBox(float bevel) {
    MeshData m;
    const float h = 0.5f - std::clamp(bevel, 0.01f, 0.25f);
    std::vector<Vec3> hull;
    for (int axis = 0; axis < 3; ++axis)
        for (float a : {-0.5f, 0.5f})
            for (float b : {-h, h})
                for (float c : {-h, h}) {
                    Vec3 p;
                    p[axis] = a;
                    p[(axis + 1) % 3] = b;
                    p[(axis + 2) % 3] = c;
                    hull.push_back(p);
                }
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (x == 0 && y == 0 && z == 0) continue;
                const Vec3 d{float(x), float(y), float(z)};
                float best = -1e9f;
                for (const Vec3& p : hull) best = std::max(best, glm::dot(p, d));
                std::vector<Vec3> face;
                for (const Vec3& p : hull)
                    if (glm::dot(p, d) > best - 1e-5f) face.push_back(p);
                AddConvexFace(m, face, glm::normalize(d));
            }
    return m;
}

// Normals of a profile from the directions of its neighbouring points: the outward
// side of a profile that runs bottom to top with the solid on its inner side.
std::vector<ProfilePoint> WithNormals(const std::vector<Vec2>& rz) {
    std::vector<ProfilePoint> p;
    for (size_t i = 0; i < rz.size(); ++i) {
        const Vec2 prev = rz[i == 0 ? 0 : i - 1], next = rz[std::min(i + 1, rz.size() - 1)];
        const Vec2 t = glm::normalize(next - prev);
        p.push_back({rz[i].x, rz[i].y, t.y, -t.x});
    }
    return p;
}

MeshData Limb(int segments) {
    MeshData m;
    Revolve(m, WithNormals({{0, -0.5f}, {0.25f, -0.48f}, {0.36f, -0.38f}, {0.46f, 0.3f}, {0.4f, 0.46f}, {0, 0.5f}}),
            segments);
    return m;
}

// A closed cross-section swept around Y, its radius at each column and profile
// point given by `radiusAt` (a tread's knobs); normals come later from Flatten.
void RevolveRing(MeshData& m, const std::vector<Vec2>& profile, int segments,
                 const std::function<float(int, size_t)>& radiusAt) {
    const uint32_t base = uint32_t(m.vertices.size());
    const int ring = segments + 1;
    for (size_t k = 0; k < profile.size(); ++k)
        for (int i = 0; i <= segments; ++i) {
            const float t = 2 * kPi * float(i % segments) / float(segments);
            const float r = radiusAt(i % segments, k);
            AddVertex(m, {r * std::cos(t), profile[k].y, r * std::sin(t)}, {0, 1, 0});
        }
    for (size_t k = 0; k + 1 < profile.size(); ++k)
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = base + uint32_t(k * ring + i);
            const uint32_t b = a + uint32_t(ring);
            // Rings of zero radius (the rim's hub centre) give no triangles of their own.
            if (profile[k].x > 0) AddTriangle(m, a, b, a + 1);
            if (profile[k + 1].x > 0) AddTriangle(m, b, b + 1, a + 1);
        }
}

// The tyre: a closed cross-section (outer tread, shoulders, sidewalls, the inner
// bore) swept around Y; every other column of the tread stands proud as a knob,
// with a groove along the middle.
MeshData Tyre(int segments) {
    MeshData m;
    const int knobs = std::max(8, segments - segments % 2);
    const std::vector<Vec2> section{{0.31f, -0.5f}, {0.44f, -0.5f}, {0.5f, -0.38f}, {0.5f, -0.06f},
                                    {0.485f, 0},    {0.5f, 0.06f},  {0.5f, 0.38f},  {0.44f, 0.5f},
                                    {0.31f, 0.5f},  {0.31f, -0.5f}};
    RevolveRing(m, section, knobs, [&](int i, size_t k) {
        const bool tread = k >= 2 && k <= 6 && k != 4;
        return tread && i % 2 == 1 ? section[k].x - 0.035f : section[k].x;
    });
    return Flatten(m);
}

// Eight corners of a block, each face added flat.
void AddBlock(MeshData& m, const std::array<Vec3, 8>& c) {
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    Vec3 centre{0};
    for (const Vec3& p : c) centre += p / 8.0f;
    for (const auto& f : faces) {
        std::vector<Vec3> face{c[size_t(f[0])], c[size_t(f[1])], c[size_t(f[2])], c[size_t(f[3])]};
        Vec3 n = glm::normalize(glm::cross(face[1] - face[0], face[3] - face[0]));
        const Vec3 mid = (face[0] + face[1] + face[2] + face[3]) / 4.0f;
        if (glm::dot(n, mid - centre) < 0) n = -n;
        AddConvexFace(m, face, n);
    }
}

// The rim: a barrel with a raised lip, a dished face and a hub on both sides, and
// five spokes across each face.
MeshData Rim(int segments) {
    MeshData m;
    const std::vector<Vec2> section{{0, -0.5f},  {0.14f, -0.5f}, {0.18f, -0.3f}, {0.42f, -0.3f}, {0.5f, -0.45f},
                                    {0.5f, 0.45f}, {0.42f, 0.3f}, {0.18f, 0.3f},  {0.14f, 0.5f},  {0, 0.5f}};
    RevolveRing(m, section, segments, [&](int, size_t k) { return section[k].x; });
    m = Flatten(m);
    for (float side : {-1.0f, 1.0f})
        for (int s = 0; s < 5; ++s) {
            const float a = 2 * kPi * float(s) / 5 + (side > 0 ? 0 : kPi / 5);
            const Vec3 along{std::cos(a), 0, std::sin(a)}, across{-std::sin(a), 0, std::cos(a)};
            std::array<Vec3, 8> c;
            for (int i = 0; i < 8; ++i) {
                const float r = (i & 1) ? 0.44f : 0.12f;
                const float w = (i & 2) ? 0.05f : -0.05f;
                const float y = side * ((i & 4) ? 0.42f : 0.28f);
                c[size_t(i)] = along * r + across * w + Vec3{0, y, 0};
            }
            AddBlock(m, c);
        }
    return m;
}
}  // namespace

bool MeshShape::operator==(const MeshShape& o) const {
    return kind == o.kind && segments == o.segments && flat == o.flat &&
           (kind != MeshKind::Capsule || aspect == o.aspect) && (kind != MeshKind::BevelBox || bevel == o.bevel);
}

size_t MeshShapeHash::operator()(const MeshShape& s) const {
    size_t h = size_t(s.kind) * 1000003u ^ size_t(s.segments) * 7919u ^ (s.flat ? 1u : 0u);
    if (s.kind == MeshKind::Capsule) h ^= std::hash<float>()(s.aspect) << 1;
    if (s.kind == MeshKind::BevelBox) h ^= std::hash<float>()(s.bevel) << 2;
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
        case MeshKind::BevelBox: return BevelBox(shape.bevel);  // faceted by nature
        case MeshKind::Limb: m = Limb(segments); break;
        case MeshKind::Tyre: return Tyre(segments);  // knobs read only when faceted
        case MeshKind::Rim: return Rim(segments);
    }
    return shape.flat ? Flatten(m) : m;
}

}  // namespace rt
