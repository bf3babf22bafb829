#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/render/Light.h"
#include "tests/platform/runtime/render/RenderFixture.h"

namespace rt::test {
namespace {

class SceneBatching : public RenderFixture {};

// Renderers made in a mixed order of shapes and patterns: one batch per pair, each
// holding only its own pair's copies, in the order the renderers were made.
TEST_F(SceneBatching, MixedRenderersGroupByShapeAndPatternAndKeepTheirOrderWithinABatch) {
    Camera* camera = AddCamera({0, 5, -12}, {0, 0, 0});
    struct Made {
        MeshKind mesh;
        TextureKind texture;
    };
    const std::vector<Made> made{{MeshKind::Sphere, TextureKind::None},  {MeshKind::Box, TextureKind::Bricks},
                                 {MeshKind::Sphere, TextureKind::None},  {MeshKind::Box, TextureKind::None},
                                 {MeshKind::Box, TextureKind::Bricks},   {MeshKind::Sphere, TextureKind::None}};
    for (size_t i = 0; i < made.size(); ++i)
        AddMesh("Part", made[i].mesh, {float(i) - 2.5f, 0, 0})->SetTexture(made[i].texture);
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    ASSERT_EQ(frame.instances.size(), made.size());
    ASSERT_EQ(frame.batches.size(), 3u);
    // The renderer each instance came from, by where it stands.
    const auto madeIndex = [](const InstanceData& d) { return size_t(std::lround(d.model[3].x + 2.5f)); };
    for (const Batch& b : frame.batches) {
        const Made first = made[madeIndex(frame.instances[b.first])];
        for (uint32_t k = 0; k < b.count; ++k) {
            const size_t at = madeIndex(frame.instances[b.first + k]);
            EXPECT_EQ(made[at].mesh, first.mesh) << "batch at " << b.first;
            EXPECT_EQ(made[at].texture, first.texture) << "batch at " << b.first;
            if (k > 0) {
                EXPECT_GT(at, madeIndex(frame.instances[b.first + k - 1])) << "order within the batch";
            }
        }
    }
}


// A wave of tinted zombie-like figures (box and sphere parts) costs one batch per
// kind of part, however many figures there are; colour does not split batches.
TEST_F(SceneBatching, AWaveOfCompoundFiguresCostsOneBatchPerKindOfPart) {
    Camera* camera = AddCamera({0, 40, -60}, {0, 0, 0});
    for (int i = 0; i < 300; ++i) {
        GameObject* root = engine.CreateObject("Figure");
        root->transform().SetPosition({float(i % 20) * 2 - 20, 0, float(i / 20) * 2 - 15});
        for (int part = 0; part < 4; ++part) {
            GameObject* child = engine.CreateObject("Part");
            child->transform().SetParent(&root->transform(), false);
            child->transform().SetLocalPosition({0, 0.5f + float(part) * 0.4f, 0});
            auto* r = child->AddComponent<MeshRenderer>();
            r->SetMesh(part == 3 ? MeshKind::Sphere : MeshKind::Box);
            r->SetSize({0.4f, 0.4f + float(part) * 0.1f, 0.3f});
            r->SetColor({float(i % 7) / 7, 0.5f, 0.3f, 1});
        }
    }
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    EXPECT_EQ(frame.instances.size(), 1200u);
    EXPECT_EQ(frame.batches.size(), 2u) << "boxes of any size and colour share one mesh and one material";
}

TEST_F(SceneBatching, OnlyWhatTheCameraCanSeeIsDrawnAndDisabledRenderersAreNot) {
    Camera* camera = AddCamera({0, 2, -10}, {0, 1, 0});
    AddMesh("Ahead", MeshKind::Box, {0, 1, 0});
    AddMesh("Behind", MeshKind::Box, {0, 1, -30});
    AddMesh("FarLeft", MeshKind::Box, {-200, 1, 5});
    AddMesh("Off", MeshKind::Sphere, {1, 1, 0})->SetEnabled(false);
    MeshRenderer* hidden = AddMesh("Hidden", MeshKind::Sphere, {-1, 1, 0});
    hidden->gameObject().SetActive(false);
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    ASSERT_EQ(frame.instances.size(), 1u);
    EXPECT_NEAR(frame.instances[0].model[3].z, 0, 1e-5);

    hidden->gameObject().SetActive(true);
    system->Gather(*camera, {1280, 720}, frame);
    EXPECT_EQ(frame.instances.size(), 2u);
}

TEST_F(SceneBatching, DifferentPatternsAndShapesSplitBatches) {
    Camera* camera = AddCamera({0, 5, -10}, {0, 0, 0});
    AddMesh("A", MeshKind::Box, {0, 0, 0});
    AddMesh("B", MeshKind::Box, {1, 0, 0})->SetTexture(TextureKind::Checker);
    AddMesh("C", MeshKind::Cylinder, {2, 0, 0});
    MeshRenderer* faceted = AddMesh("D", MeshKind::Cylinder, {3, 0, 0});
    faceted->SetFlatShading(true);
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    EXPECT_EQ(frame.batches.size(), 4u);
    faceted->SetFlatShading(false);
    system->Gather(*camera, {1280, 720}, frame);
    EXPECT_EQ(frame.batches.size(), 3u) << "a changed renderer moves to its new batch";
}

TEST_F(SceneBatching, ShadowCastersComeFromTheSunsViewNotTheCamera) {
    Quality::SetLevel(engine, 5);
    Camera* camera = AddCamera({0, 3, -10}, {0, 1, 0});
    GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetRotation(math::Euler(50, 30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    AddMesh("Seen", MeshKind::Box, {0, 1, 0});
    AddMesh("BehindCamera", MeshKind::Box, {0, 1, -14});  // not on screen, but its shadow may be
    MeshRenderer* noShadow = AddMesh("NoShadow", MeshKind::Box, {1, 1, 0});
    noShadow->SetCastShadows(false);
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    EXPECT_TRUE(frame.shadows);
    EXPECT_EQ(frame.instances.size(), 2u);
    EXPECT_EQ(frame.shadowInstances.size(), 2u);
}

// The sun's depth map draws shapes only: casters of one mesh in different patterns
// and finishes cost one shadow batch, while the camera's view keeps them apart.
TEST_F(SceneBatching, ShadowCastersBatchByMeshAlone) {
    Quality::SetLevel(engine, 5);
    Camera* camera = AddCamera({0, 3, -10}, {0, 1, 0});
    GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetRotation(math::Euler(50, 30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    AddMesh("Plain", MeshKind::Box, {-1, 1, 0});
    AddMesh("Bricks", MeshKind::Box, {0, 1, 0})->SetTexture(TextureKind::Bricks);
    AddMesh("Striped", MeshKind::Box, {1, 1, 0})->SetTexture(TextureKind::Stripes);
    AddMesh("Ball", MeshKind::Sphere, {2, 1, 0});
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    EXPECT_EQ(frame.batches.size(), 4u);
    ASSERT_EQ(frame.shadowBatches.size(), 2u);
    EXPECT_EQ(frame.shadowBatches[0].count + frame.shadowBatches[1].count, 4u);
}

// A pattern's scale and a surface's smoothness ride with each copy, so planks cut to
// different sizes and a polished and a matte crate still cost one draw call, and a
// change to either reaches the next frame.
TEST_F(SceneBatching, PatternScaleAndSmoothnessTravelWithEachCopy) {
    Camera* camera = AddCamera({0, 3, -10}, {0, 1, 0});
    MeshRenderer* coarse = AddMesh("Coarse", MeshKind::Box, {-1, 1, 0});
    MeshRenderer* fine = AddMesh("Fine", MeshKind::Box, {1, 1, 0});
    for (MeshRenderer* r : {coarse, fine}) r->SetTexture(TextureKind::Stripes);
    coarse->SetTextureScale(1.5f);
    fine->SetTextureScale(4);
    fine->SetSmoothness(0.9f);
    RenderFrame frame;
    system->Gather(*camera, {1280, 720}, frame);
    ASSERT_EQ(frame.batches.size(), 1u);
    ASSERT_EQ(frame.instances.size(), 2u);
    std::vector<Vec2> surfaces;
    for (const InstanceData& i : frame.instances) surfaces.emplace_back(i.color.w, i.emission.w);
    std::sort(surfaces.begin(), surfaces.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    EXPECT_EQ(surfaces[0], Vec2(1.5f, 0.2f));
    EXPECT_EQ(surfaces[1], Vec2(4, 0.9f));
    coarse->SetSmoothness(3);  // out of range: clamped
    system->Gather(*camera, {1280, 720}, frame);
    float smoothest = 0;
    for (const InstanceData& i : frame.instances) smoothest = std::max(smoothest, i.emission.w);
    EXPECT_EQ(smoothest, 1.0f);
}

}  // namespace
}  // namespace rt::test
