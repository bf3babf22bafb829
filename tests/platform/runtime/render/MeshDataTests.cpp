#include <gtest/gtest.h>

#include "platform/runtime/render/MeshData.h"
#include "platform/runtime/render/TextureData.h"

namespace rt::test {
namespace {

struct ShapeCase {
    const char* name;
    MeshShape shape;
    bool convex = true;  // tyres and rims have bores and spokes
};

class Meshes : public ::testing::TestWithParam<ShapeCase> {};

// Culling and lighting both depend on this: every triangle winds so that its
// geometric normal points the same way as the normals stored at its corners, all
// normals are unit length and every vertex fits the unit box.
TEST_P(Meshes, TrianglesFaceOutwardAlongUnitNormalsInsideTheUnitBox) {
    const MeshData mesh = BuildMesh(GetParam().shape);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(v.position[axis]), 0.5f + 1e-5f);
    }
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
        EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3 << " faces inwards";
    }
}

// A solid seen from outside: the centre lies behind every face (the shapes are
// convex), so an outward face never points at the centre. A plane faces up.
TEST_P(Meshes, FacesPointAwayFromTheCentre) {
    const MeshShape shape = GetParam().shape;
    if (!GetParam().convex) GTEST_SKIP() << "not a convex shape";
    const MeshData mesh = BuildMesh(shape);
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[i]].position;
        const Vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
        const Vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
        const Vec3 away = shape.kind == MeshKind::Plane ? Vec3(0, 1, 0) : (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), away), -1e-6f) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryShape, Meshes,
    ::testing::Values(ShapeCase{"Box", {MeshKind::Box}}, ShapeCase{"Plane", {MeshKind::Plane}},
                      ShapeCase{"Cylinder", {MeshKind::Cylinder, 12}},
                      ShapeCase{"FlatCylinder", {MeshKind::Cylinder, 6, true}},
                      ShapeCase{"Sphere", {MeshKind::Sphere, 16}}, ShapeCase{"FlatSphere", {MeshKind::Sphere, 8, true}},
                      ShapeCase{"Capsule", {MeshKind::Capsule, 16, false, 3}},
                      ShapeCase{"RoundCapsule", {MeshKind::Capsule, 10, false, 1}},
                      ShapeCase{"Cone", {MeshKind::Cone, 16}}, ShapeCase{"FlatCone", {MeshKind::Cone, 5, true}},
                      ShapeCase{"BevelBox", {MeshKind::BevelBox, 0, false, 2, 0.1f}},
                      ShapeCase{"WideBevelBox", {MeshKind::BevelBox, 0, false, 2, 0.25f}},
                      ShapeCase{"Limb", {MeshKind::Limb, 8, true}}, ShapeCase{"SmoothLimb", {MeshKind::Limb, 12}},
                      ShapeCase{"Tyre", {MeshKind::Tyre, 16}, false}, ShapeCase{"Rim", {MeshKind::Rim, 10}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Meshes, FlatShadingGivesEveryTriangleOneNormal) {
    const MeshData flat = BuildMesh({MeshKind::Sphere, 8, true});
    for (size_t i = 0; i < flat.indices.size(); i += 3) {
        EXPECT_EQ(flat.vertices[flat.indices[i]].normal, flat.vertices[flat.indices[i + 1]].normal);
        EXPECT_EQ(flat.vertices[flat.indices[i]].normal, flat.vertices[flat.indices[i + 2]].normal);
    }
}

TEST(Meshes, CapsulesOfOneAspectShareAMeshAndOthersDoNot) {
    const MeshShape a{MeshKind::Capsule, 16, false, 2}, b{MeshKind::Capsule, 16, false, 2.5f};
    MeshShape boxA{MeshKind::Box}, boxB{MeshKind::Box};
    boxB.aspect = 7;  // ignored for anything but capsules
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(boxA == boxB);
    EXPECT_EQ(MeshShapeHash()(boxA), MeshShapeHash()(boxB));
}

// A bevelled box keeps its flat faces at the unit box's sides but no corner: the
// chamfers cut each corner back by the bevel along every axis.
TEST(Meshes, BevelledBoxesCutTheirCornersByTheirBevel) {
    for (float bevel : {0.05f, 0.2f}) {
        const MeshData mesh = BuildMesh({MeshKind::BevelBox, 0, false, 2, bevel});
        float corner = 0, side = 0;
        for (const MeshVertex& v : mesh.vertices) {
            corner = std::max(corner, std::abs(v.position.x) + std::abs(v.position.y) + std::abs(v.position.z));
            side = std::max(side, v.position.x);
        }
        EXPECT_NEAR(side, 0.5f, 1e-6f);
        EXPECT_NEAR(corner, 1.5f - 2 * bevel, 1e-5f) << "bevel " << bevel;
    }
    const MeshShape a{MeshKind::BevelBox, 0, false, 2, 0.1f}, b{MeshKind::BevelBox, 0, false, 2, 0.2f};
    EXPECT_FALSE(a == b);
}

// A wheel reads as a wheel only when its tread has knobs: the tyre's outer surface
// alternates between two radii around its circumference, and its bore leaves room
// for the rim scaled into it.
TEST(Meshes, TyresHaveKnobsAroundABoreThatHoldsTheRim) {
    const MeshData tyre = BuildMesh({MeshKind::Tyre, 16});
    float outer = 0, bore = 1, knobBase = 1;
    for (const MeshVertex& v : tyre.vertices) {
        const float r = std::hypot(v.position.x, v.position.z);
        outer = std::max(outer, r);
        bore = std::min(bore, r);
        if (std::abs(v.position.y) < 0.3f && r > 0.45f) knobBase = std::min(knobBase, r);
    }
    EXPECT_NEAR(outer, 0.5f, 1e-5f);
    EXPECT_LT(knobBase, 0.48f) << "the tread between the knobs sits lower";
    float rim = 0;
    for (const MeshVertex& v : BuildMesh({MeshKind::Rim, 16}).vertices)
        rim = std::max(rim, std::hypot(v.position.x, v.position.z));
    EXPECT_LE(rim * 0.62f, bore + 1e-3f);
}

// Ground and walls repeat their texture many times: the last column must run on
// into the first one as smoothly as neighbouring columns do.
TEST(Textures, PatternsTileWithoutASeam) {
    for (TextureKind kind : {TextureKind::Noise, TextureKind::Bricks, TextureKind::Meadow, TextureKind::Asphalt,
                             TextureKind::Mud, TextureKind::Concrete}) {
        const ImageData image = MakeTexture(kind, 128);
        auto at = [&](int x, int y) { return int(image.rgba[(size_t(y) * 128 + size_t(x)) * 4 + 1]); };
        long seam = 0, inside = 0;
        for (int y = 0; y < 128; ++y) {
            seam += std::abs(at(127, y) - at(0, y));
            inside += std::abs(at(40, y) - at(41, y));
        }
        EXPECT_LE(seam, inside * 2 + 128 * 4) << "texture kind " << int(kind);
    }
}

// The ground kinds carry colour and wetness: share of texels that are grass
// (greener than red), bare dirt (redder than green) and wet (alpha below 1), by kind.
TEST(Textures, GroundKindsMixGrassDirtAndPuddlesAsTheirGroundWants) {
    struct Case {
        TextureKind kind;
        bool grass, dirt, wet;
    };
    const Case cases[] = {
        {TextureKind::Meadow, true, true, false},
        {TextureKind::Mud, true, true, true},
        {TextureKind::Asphalt, false, false, false},
        {TextureKind::Noise, false, false, false},
    };
    for (const Case& c : cases) {
        const ImageData image = MakeTexture(c.kind, TextureSize(c.kind));
        const size_t texels = image.rgba.size() / 4;
        size_t grass = 0, dirt = 0, wet = 0;
        for (size_t i = 0; i < texels; ++i) {
            const uint8_t* p = &image.rgba[i * 4];
            if (p[1] > p[0] + 4) ++grass;
            if (p[0] > p[1] + 4) ++dirt;
            if (p[3] < 200) ++wet;
        }
        auto share = [&](size_t n) { return double(n) / double(texels); };
        EXPECT_EQ(share(grass) > 0.1, c.grass) << "kind " << int(c.kind) << ": grass " << share(grass);
        EXPECT_EQ(share(dirt) > 0.1, c.dirt) << "kind " << int(c.kind) << ": dirt " << share(dirt);
        EXPECT_EQ(share(wet) > 0.01, c.wet) << "kind " << int(c.kind) << ": wet " << share(wet);
        EXPECT_LT(share(wet), 0.5) << "puddles, not a lake";
    }
}

}  // namespace
}  // namespace rt::test
