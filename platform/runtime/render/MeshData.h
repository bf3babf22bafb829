// Procedural meshes: the shapes the game's vehicles, zombies, props and arenas are
// built from. Generated on the CPU (no GPU needed), so they can be checked in tests.
//
// Every shape fits the unit box centred on the origin ([-0.5, 0.5] on each axis; the
// plane lies in XZ at y = 0). A mesh renderer scales it to its size. Triangles wind
// so that cross(b - a, c - a) points out of the surface, along the normals.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/core/Math.h"

namespace rt {

// BevelBox: a box with chamfered edges and corners. Limb: a round, tapering body
// part, widest near its top (arms, legs, a torso). Tyre: a ring with a knobbly
// tread around the Y axis, open where a rim sits. Rim: a wheel's rim with spokes
// and a hub on both faces, fitting the tyre's opening when scaled to 0.62.
enum class MeshKind { Box, Cylinder, Sphere, Capsule, Cone, Plane, BevelBox, Limb, Tyre, Rim };

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// Everything that makes two meshes different; equal shapes share one GPU mesh.
struct MeshShape {
    MeshKind kind = MeshKind::Box;
    int segments = 16;    // around round shapes; clamped to 3..64
    bool flat = false;    // one normal per triangle (faceted) instead of smooth
    float aspect = 2;     // capsule only: height / diameter, at least 1
    float bevel = 0.1f;   // bevel box only: the chamfer's width in the unit box, 0.01..0.25
    bool operator==(const MeshShape& o) const;
};

struct MeshShapeHash {
    size_t operator()(const MeshShape& s) const;
};

MeshData BuildMesh(const MeshShape& shape);

// The same surface with one normal per triangle and no shared vertices.
MeshData Flatten(const MeshData& smooth);

}  // namespace rt
