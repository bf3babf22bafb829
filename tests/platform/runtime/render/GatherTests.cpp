// The gather keeps what it worked out from each renderer between frames: a renderer
// that changes or moves, comes or goes, must still reach the next frame exactly as
// a render system seeing the scene for the first time would gather it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/FigureBounds.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "tests/platform/runtime/render/RenderFixture.h"
#include "tests/support/HeapCount.h"

namespace rt::test {
namespace {

constexpr Vec2 kTarget{1280, 720};

bool Near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; }

// The instance drawn at `position` (the centre of its shape), or null.
const InstanceData* At(const std::vector<InstanceData>& instances, Vec3 position) {
    for (const InstanceData& i : instances)
        if (Near(Vec3(i.model[3]), position)) return &i;
    return nullptr;
}

class Gathering : public RenderFixture {
protected:
    Gathering() { Quality::SetLevel(engine, 5); }

    // Looks along +Z from 10 m before the origin, under a sun that casts shadows.
    Camera* AddCameraAndSun() {
        GameObject* sun = engine.CreateObject("Sun");
        sun->transform().SetRotation(math::Euler(50, 30, 0));
        sun->AddComponent<Light>()->type = LightType::Directional;
        return AddCamera({0, 1, -10}, {0, 1, 0});
    }

    // A root without a renderer and one box part at each local position.
    GameObject* AddFigure(Vec3 position, const std::vector<Vec3>& parts) {
        GameObject* root = engine.CreateObject("Figure");
        root->transform().SetPosition(position);
        for (Vec3 local : parts) AddPart(*root, local, MeshKind::Box);
        return root;
    }
    MeshRenderer* AddPart(GameObject& root, Vec3 local, MeshKind kind) {
        GameObject* part = engine.CreateObject("Part");
        part->transform().SetParent(&root.transform(), false);
        part->transform().SetLocalPosition(local);
        auto* r = part->AddComponent<MeshRenderer>();
        r->SetMesh(kind);
        r->SetSize(Vec3(0.5f));
        return r;
    }

    RenderFrame& Gather() {
        system->Gather(*camera, kTarget, frame);
        return frame;
    }

    Camera* camera = AddCameraAndSun();
    RenderFrame frame;
};

// The batch that holds the frame's instance `index`.
const Batch& BatchOf(const RenderFrame& f, size_t index) {
    for (const Batch& b : f.batches)
        if (index >= b.first && index < b.first + b.count) return b;
    ADD_FAILURE() << "no batch holds instance " << index;
    return f.batches.front();
}

TEST_F(Gathering, EachChangeToARendererReachesTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> change;
        // The frame, and the index of the changed renderer's instance in it.
        std::function<void(const RenderFrame&, size_t, const RenderSystem&)> check;
    };
    const std::vector<Case> cases{
        {"colour", [](MeshRenderer& r) { r.SetColor({1, 1, 1, 1}); },
         [](const RenderFrame& f, size_t i, const RenderSystem&) { EXPECT_EQ(Vec3(f.instances[i].color), Vec3(1)); }},
        {"glow", [](MeshRenderer& r) {
             r.SetEmission({1, 1, 1, 1});
             r.SetEmissionIntensity(2);
         },
         [](const RenderFrame& f, size_t i, const RenderSystem&) { EXPECT_EQ(Vec3(f.instances[i].emission), Vec3(2)); }},
        {"rim light", [](MeshRenderer& r) { r.SetRim({1, 1, 1, 0.5f}); },
         [](const RenderFrame& f, size_t i, const RenderSystem&) { EXPECT_EQ(Vec3(f.instances[i].rim), Vec3(0.5f)); }},
        {"pattern scale", [](MeshRenderer& r) { r.SetTextureScale(3); },
         [](const RenderFrame& f, size_t i, const RenderSystem&) { EXPECT_EQ(f.instances[i].color.w, 3); }},
        {"smoothness", [](MeshRenderer& r) { r.SetSmoothness(0.7f); },
         [](const RenderFrame& f, size_t i, const RenderSystem&) { EXPECT_FLOAT_EQ(f.instances[i].emission.w, 0.7f); }},
        {"size", [](MeshRenderer& r) { r.SetSize({2, 3, 4}); },
         [](const RenderFrame& f, size_t i, const RenderSystem&) {
             const Mat4& m = f.instances[i].model;
             EXPECT_TRUE(Near({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}, {2, 3, 4}));
         }},
        {"offset", [](MeshRenderer& r) { r.SetOffset({0, 1, 0}); },
         [](const RenderFrame& f, size_t i, const RenderSystem&) {
             EXPECT_TRUE(Near(Vec3(f.instances[i].model[3]), {0, 2, 0}));
         }},
        {"mesh", [](MeshRenderer& r) { r.SetMesh(MeshKind::Cylinder); },
         [](const RenderFrame& f, size_t i, const RenderSystem& s) {
             EXPECT_EQ(s.meshTable()[BatchOf(f, i).mesh].kind, MeshKind::Cylinder);
             EXPECT_EQ(f.batches.size(), 2u) << "the box left the neighbour's batch";
         }},
        {"pattern", [](MeshRenderer& r) { r.SetTexture(TextureKind::Bricks); },
         [](const RenderFrame& f, size_t i, const RenderSystem& s) {
             EXPECT_EQ(s.materialTable()[BatchOf(f, i).material].texture, TextureKind::Bricks);
             EXPECT_EQ(f.batches.size(), 2u);
         }},
        {"shadow", [](MeshRenderer& r) { r.SetCastShadows(false); },
         [](const RenderFrame& f, size_t, const RenderSystem&) {
             ASSERT_EQ(f.shadowInstances.size(), 1u);
             EXPECT_TRUE(Near(Vec3(f.shadowInstances[0].model[3]), {2, 1, 0})) << "only the neighbour casts";
         }},
        // As the developer overlay and an animation's field track write it.
        {"colour through the reflection table", [](MeshRenderer& r) {
             ReadContext ctx;
             MeshRenderer::StaticType().FindField("color")->read(&r, Json::array({1, 1, 1, 1}), ctx);
             r.OnFieldsWritten();
         },
         [](const RenderFrame& f, size_t i, const RenderSystem&) { EXPECT_EQ(Vec3(f.instances[i].color), Vec3(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* changed = AddMesh("Changed", MeshKind::Box, {0, 1, 0});
        MeshRenderer* neighbour = AddMesh("Neighbour", MeshKind::Box, {2, 1, 0});
        changed->SetColor({0, 0, 0, 1});
        const InstanceData before = *At(Gather().instances, {2, 1, 0});
        ASSERT_EQ(frame.instances.size(), 2u);
        ASSERT_EQ(frame.batches.size(), 1u);
        c.change(*changed);
        Gather();
        ASSERT_EQ(frame.instances.size(), 2u);
        size_t index = 0;
        while (index < 2 && frame.instances[index].model[3].x > 1) ++index;
        ASSERT_LT(index, 2u);
        c.check(frame, index, *system);
        const InstanceData* after = At(frame.instances, {2, 1, 0});
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->model, before.model);
        EXPECT_EQ(after->color, before.color) << "the neighbour is as it was";
        engine.DestroyImmediate(&changed->gameObject());
        engine.DestroyImmediate(&neighbour->gameObject());
    }
}

// A part on one of the camera's fade layers that stands between the camera and its
// focus fades out over a few frames and comes back once the line of sight is clear;
// parts beside the line, parts on other layers and a camera without a focus leave
// everything drawn whole.
TEST_F(Gathering, APartInTheWayOfTheCamerasFocusFadesWhileItStandsThere) {
    constexpr int kProps = 5;
    GameObject* inWay = AddFigure({0, 1, 0}, {{0, 0, 0}});
    GameObject* beside = AddFigure({3, 1, 0}, {{0, 0, 0}});
    GameObject* otherLayer = AddFigure({0, 1, 4}, {{0, 0, 0}});
    for (GameObject* root : {inWay, beside})
        for (Transform* part : root->transform().children()) part->gameObject().layer = kProps;
    camera->fadeLayers.value = 1u << kProps;
    auto fadeAt = [&](Vec3 position) {
        const InstanceData* i = At(frame.instances, position);
        EXPECT_NE(i, nullptr) << "still drawn";
        return i ? i->rim.w : -1.0f;
    };
    for (int i = 0; i < 3; ++i) Gather();
    EXPECT_EQ(fadeAt({0, 1, 0}), 0) << "no focus, no fading";
    camera->focus = Vec3(0, 1, 10);
    for (int i = 0; i < 12; ++i) Gather();
    const float faded = fadeAt({0, 1, 0});
    EXPECT_GT(faded, 0.5f);
    EXPECT_LT(faded, 1.0f) << "a trace stays";
    EXPECT_EQ(fadeAt({3, 1, 0}), 0) << "beside the line of sight";
    EXPECT_EQ(fadeAt({0, 1, 4}), 0) << "not on a fade layer";
    Gather();
    EXPECT_EQ(fadeAt({0, 1, 0}), faded) << "it holds while the part stays in the way";
    camera->focus = Vec3(20, 1, 10);  // the line of sight swings clear
    Gather();
    EXPECT_LT(fadeAt({0, 1, 0}), faded) << "and comes back gradually";
    for (int i = 0; i < 12; ++i) Gather();
    EXPECT_EQ(fadeAt({0, 1, 0}), 0);
    (void)otherLayer;
}

TEST_F(Gathering, APartMovedUnderAStillRootAndARootMovedWithItsPartsReachTheNextFrame) {
    GameObject* figure = AddFigure({0, 0, 0}, {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}});
    ASSERT_EQ(Gather().instances.size(), 3u);

    figure->transform().GetChild(1)->SetLocalPosition({0, 2, 0});
    Gather();
    EXPECT_NE(At(frame.instances, {0, 2, 0}), nullptr) << "the moved part";
    EXPECT_EQ(At(frame.instances, {0, 1, 0}), nullptr);
    EXPECT_NE(At(frame.instances, {-1, 1, 0}), nullptr) << "the parts that stayed";
    EXPECT_NE(At(frame.instances, {1, 1, 0}), nullptr);

    figure->transform().SetPosition({0, 0, 3});
    Gather();
    ASSERT_EQ(frame.instances.size(), 3u);
    for (Vec3 p : {Vec3(-1, 1, 3), Vec3(0, 2, 3), Vec3(1, 1, 3)}) EXPECT_NE(At(frame.instances, p), nullptr) << p.x;
}

// One part before the camera, one 30 m behind it, one far to the side: turning the
// figure about brings the one behind into view, and each part's shadow goes by the
// sun's view alone.
TEST_F(Gathering, AFigurePartlyInViewDrawsOnlyThePartsInView) {
    GameObject* figure = AddFigure({0, 0, 0}, {{0, 1, 0}, {0, 1, -30}, {300, 1, 0}});
    Gather();
    ASSERT_EQ(frame.instances.size(), 1u);
    EXPECT_NE(At(frame.instances, {0, 1, 0}), nullptr);

    figure->transform().SetRotation(math::Euler(0, 180, 0));
    Gather();
    ASSERT_EQ(frame.instances.size(), 2u);
    EXPECT_NE(At(frame.instances, {0, 1, 0}), nullptr);
    EXPECT_NE(At(frame.instances, {0, 1, 30}), nullptr) << "the part that was behind";
    EXPECT_EQ(At(frame.shadowInstances, {-300, 1, 0}), nullptr) << "too far for the sun's view too";
}

TEST_F(Gathering, RenderersThatLeaveComeBackAsTheyAreNow) {
    GameObject* figure = AddFigure({0, 0, 0}, {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}});
    auto* middle = figure->transform().GetChild(1)->gameObject().GetComponent<MeshRenderer>();
    ASSERT_EQ(Gather().instances.size(), 3u);

    middle->SetEnabled(false);
    EXPECT_EQ(Gather().instances.size(), 2u);
    middle->SetColor({1, 1, 1, 1});
    middle->transform().SetLocalPosition({0, 2, 0});
    EXPECT_EQ(Gather().instances.size(), 2u);
    middle->SetEnabled(true);
    Gather();
    ASSERT_EQ(frame.instances.size(), 3u);
    const InstanceData* back = At(frame.instances, {0, 2, 0});
    ASSERT_NE(back, nullptr) << "where it moved while away";
    EXPECT_EQ(Vec3(back->color), Vec3(1)) << "in the colour it was given while away";

    // Switched off and on between two frames: the same, with no frame in between.
    middle->gameObject().SetActive(false);
    middle->SetColor({0, 0, 0, 1});
    middle->gameObject().SetActive(true);
    Gather();
    ASSERT_EQ(frame.instances.size(), 3u);
    EXPECT_EQ(Vec3(At(frame.instances, {0, 2, 0})->color), Vec3(0));

    engine.DestroyImmediate(&figure->transform().GetChild(0)->gameObject());
    EXPECT_EQ(Gather().instances.size(), 2u);
    EXPECT_EQ(At(frame.instances, {-1, 1, 0}), nullptr);
}

TEST_F(Gathering, ARendererAddedToAGatheredFigureJoinsItsBatch) {
    GameObject* figure = AddFigure({0, 0, 0}, {{-1, 1, 0}, {1, 1, 0}});
    Gather();
    ASSERT_EQ(frame.batches.size(), 1u);
    AddPart(*figure, {0, 1, 0}, MeshKind::Box);
    Gather();
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].count, 3u);
    EXPECT_NE(At(frame.instances, {0, 1, 0}), nullptr);
    AddPart(*figure, {0, 2, 0}, MeshKind::Sphere);
    Gather();
    EXPECT_EQ(frame.batches.size(), 2u);
    EXPECT_EQ(frame.instances.size(), 4u);
}

// Another render system that looks at the scene (an editor view, a picture of the
// scene) builds its own from the objects; a change reaches both, before it is gone
// and after.
TEST_F(Gathering, ChangesAfterAnotherSystemLookedAtTheSceneReachTheFrame) {
    MeshRenderer* r = AddMesh("Box", MeshKind::Box, {0, 1, 0});
    Gather();
    {
        RenderSystem other(engine);
        RenderFrame otherFrame;
        other.Gather(*camera, kTarget, otherFrame);
        ASSERT_EQ(otherFrame.instances.size(), 1u);
    }
    Gather();
    r->SetColor({1, 1, 1, 1});
    Gather();
    ASSERT_EQ(frame.instances.size(), 1u);
    EXPECT_EQ(Vec3(frame.instances[0].color), Vec3(1));
    {
        RenderSystem other(engine);
        RenderFrame otherFrame;
        other.Gather(*camera, kTarget, otherFrame);
        r->SetColor({0, 0, 0, 1});
        Gather();
        EXPECT_EQ(Vec3(frame.instances[0].color), Vec3(0)) << "while the other looks on";
        other.Gather(*camera, kTarget, otherFrame);
        EXPECT_EQ(Vec3(otherFrame.instances[0].color), Vec3(0)) << "and for the other";
    }
    r->SetColor({1, 1, 1, 1});
    Gather();
    EXPECT_EQ(Vec3(frame.instances[0].color), Vec3(1));
}

// What a frame holds, batch by batch, with the batches named by their mesh and
// material rather than by table ids (which depend on the order a system met them).
struct NamedBatch {
    MeshShape mesh;
    MaterialKey material;
    std::vector<InstanceData> instances;
};
std::vector<NamedBatch> Named(const std::vector<InstanceData>& instances, const std::vector<Batch>& batches,
                              const RenderSystem& s) {
    std::vector<NamedBatch> named;
    for (const Batch& b : batches)
        named.push_back({s.meshTable()[b.mesh], s.materialTable()[b.material],
                         {instances.begin() + b.first, instances.begin() + b.first + b.count}});
    return named;
}
void ExpectSameFrames(const RenderFrame& a, const RenderSystem& as, const RenderFrame& b, const RenderSystem& bs) {
    for (bool shadows : {false, true}) {
        SCOPED_TRACE(shadows ? "the sun's view" : "the camera's view");
        const auto x = shadows ? Named(a.shadowInstances, a.shadowBatches, as) : Named(a.instances, a.batches, as);
        const auto y = shadows ? Named(b.shadowInstances, b.shadowBatches, bs) : Named(b.instances, b.batches, bs);
        ASSERT_EQ(x.size(), y.size());
        for (const NamedBatch& nx : x) {
            const NamedBatch* ny = nullptr;
            for (const NamedBatch& c : y)
                if (c.mesh == nx.mesh && (shadows || c.material == nx.material)) ny = &c;
            ASSERT_NE(ny, nullptr) << "a batch of mesh " << int(nx.mesh.kind);
            ASSERT_EQ(nx.instances.size(), ny->instances.size()) << "mesh " << int(nx.mesh.kind);
            // A scene built afresh takes the renderers in the order of their
            // objects, a fed one in the order they joined, and a caster batch runs
            // through the materials in the order of their table ids, which differ
            // between scenes: compare each batch as a set.
            std::vector<InstanceData> ix = nx.instances, iy = ny->instances;
            const auto byBytes = [](const InstanceData& l, const InstanceData& r) {
                return std::memcmp(&l, &r, sizeof(InstanceData)) < 0;
            };
            std::sort(ix.begin(), ix.end(), byBytes);
            std::sort(iy.begin(), iy.end(), byBytes);
            for (size_t i = 0; i < ix.size(); ++i) {
                EXPECT_EQ(ix[i].model, iy[i].model) << i;
                EXPECT_EQ(ix[i].color, iy[i].color) << i;
                EXPECT_EQ(ix[i].emission, iy[i].emission) << i;
            }
        }
    }
}

// A crowd changed in every way for many frames, for a while under the eyes of a
// second render system too: every frame holds what a render scene built afresh
// from the objects would gather. Half the figures carry bounds, so that a part
// given to another figure (or to none), switched off and on with its object, or
// destroyed must reach the scene's figures too, or it is culled with the wrong one.
TEST_F(Gathering, ACrowdChangedFrameAfterFrameGathersAsAFreshSceneWould) {
    const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule};
    const TextureKind patterns[] = {TextureKind::None, TextureKind::Bricks, TextureKind::Stripes};
    std::vector<GameObject*> figures;
    std::vector<MeshRenderer*> parts;
    for (int i = 0; i < 40; ++i) {
        figures.push_back(engine.CreateObject("Figure"));
        figures.back()->transform().SetPosition({float(i % 8) * 3 - 12, 0, float(i / 8) * 6 + float(i % 3) * 20 - 8});
        for (int p = 0; p < 4; ++p) {
            parts.push_back(AddPart(*figures.back(), {0, 0.5f + float(p) * 0.5f, 0}, kinds[(i + p) % 4]));
            parts.back()->SetTexture(patterns[(i * p) % 3]);
        }
        if (i % 2) {
            auto* bounds = figures.back()->AddComponent<FigureBounds>();
            bounds->center = {0, 1, 0};
            bounds->radius = 2.5f;
        }
    }
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::unique_ptr<RenderSystem> second;
    RenderFrame secondFrame;
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE(step);
        for (int k = 0; k < 12; ++k) {
            const size_t pick = next(uint32_t(parts.size()));
            MeshRenderer* r = parts[pick];
            Transform& t = r->transform();
            Transform& moved = t.parent() ? *t.parent() : t;
            switch (next(12)) {
                case 0: moved.Rotate(Vec3(0, 1, 0), float(next(90))); break;
                case 1: t.SetLocalPosition({float(next(3)) - 1, float(next(3)), 0}); break;
                case 2: r->SetColor({float(next(4)) / 3, 0.5f, 0.2f, 1}); break;
                case 3: r->SetMesh(kinds[next(4)]); break;
                case 4: r->SetTexture(patterns[next(3)]); break;
                case 5: r->SetEnabled(!r->enabled()); break;
                case 6: r->SetCastShadows(!r->castShadows()); break;
                case 7: t.SetParent(&figures[next(uint32_t(figures.size()))]->transform(), false); break;
                case 8: t.SetParent(nullptr, false); break;
                case 9: r->gameObject().SetActive(!r->gameObject().activeSelf()); break;
                case 10:
                    if (parts.size() > 100) {
                        engine.DestroyImmediate(&r->gameObject());
                        parts.erase(parts.begin() + std::ptrdiff_t(pick));
                    }
                    break;
                default: moved.Translate({0, 0, float(next(5)) - 2}, Space::World); break;
            }
        }
        if (step == 8) parts.push_back(AddPart(*figures[3], {0, 3, 0}, MeshKind::Cone));
        if (step == 10) second = std::make_unique<RenderSystem>(engine);
        if (step == 16) second.reset();
        Gather();
        if (second) {
            second->Gather(*camera, kTarget, secondFrame);
            ExpectSameFrames(frame, *system, secondFrame, *second);
        }
        if (step % 6 == 5 && !second) {
            RenderSystem fresh(engine);
            RenderFrame freshFrame;
            fresh.Gather(*camera, kTarget, freshFrame);
            ExpectSameFrames(frame, *system, freshFrame, fresh);
        }
    }
    EXPECT_GT(frame.instances.size(), 40u);
    EXPECT_GT(frame.batches.size(), 4u);
}

// Figures that keep to their bounds walk past the edges of the view, behind the
// camera and back, waving their parts; one part leaves its figure for the open,
// and one figure loses its bounds and then sends a part into view. The frames
// must hold what a system gathering every renderer one by one (the bounds taken
// away) gathers, while some figures are passed over whole.
TEST_F(Gathering, FiguresPassedOverWholeDrawAsTheirPartsOneByOneWould) {
    std::vector<GameObject*> figures;
    std::vector<FigureBounds*> bounds;
    for (int i = 0; i < 12; ++i) {
        GameObject* figure = AddFigure({float(i % 4) * 40 - 60, 0, float(i / 4) * 40 - 50},
                                       {{0, 0.5f, 0}, {0.6f, 1.2f, 0}, {-0.6f, 1.2f, 0}});
        // An arm below the second part, so that waving moves a grandchild.
        AddPart(figure->transform().GetChild(1)->gameObject(), {0, 0.6f, 0}, MeshKind::Sphere);
        bounds.push_back(figure->AddComponent<FigureBounds>());
        bounds.back()->center = {0, 1, 0};
        bounds.back()->radius = 2.5f;
        figures.push_back(figure);
    }
    // The first figure walks away behind the camera; its arm is let go in view.
    Transform& arm = *figures[0]->transform().GetChild(1)->GetChild(0);
    size_t passedOver = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        for (size_t i = 0; i < figures.size(); ++i) {
            Transform& t = figures[i]->transform();
            t.Translate({0, 0, i % 2 ? 1.5f : -1.5f}, Space::World);
            t.Rotate(Vec3(0, 1, 0), 9);
            t.GetChild(1)->SetLocalRotation(math::Euler(float(step * 17 % 90) - 45, 0, 0));
        }
        if (step == 21) {
            arm.SetParent(nullptr);
            arm.SetPosition({0, 1, 0});
        }
        if (step == 25) {
            engine.Destroy(bounds[2]);
            engine.Frame(0.02f);
            bounds.erase(bounds.begin() + 2);
        }
        if (step >= 26) figures[2]->transform().GetChild(0)->SetPosition({2, 2, 5});
        Gather();
        passedOver += size_t(Stats::Get("render.figuresPassedOver"));
        if (step >= 21) {
            EXPECT_NE(At(frame.instances, {0, 1, 0}), nullptr) << "the arm let go";
        }
        if (step % 4 != 3) continue;
        for (FigureBounds* b : bounds) b->SetEnabled(false);
        RenderSystem fresh(engine);
        RenderFrame freshFrame;
        fresh.Gather(*camera, kTarget, freshFrame);
        ExpectSameFrames(frame, *system, freshFrame, fresh);
        for (FigureBounds* b : bounds) b->SetEnabled(true);
    }
    EXPECT_GT(passedOver, 40u);

    // Bounds given to a figure already gathered take its parts in.
    GameObject* late = AddFigure({0, 0, -400}, {{0, 1, 0}, {0, 2, 0}});
    Gather();
    const double before = Stats::Get("render.figuresPassedOver");
    late->AddComponent<FigureBounds>()->radius = 3;
    Gather();
    EXPECT_EQ(Stats::Get("render.figuresPassedOver"), before + 1);
}

// A steady frame of a moving, flashing crowd under lamps, with smoke and ground
// marks, gathers without a heap allocation: its lists keep their memory.
TEST_F(Gathering, ASteadyFrameGathersWithoutAllocating) {
    std::vector<GameObject*> figures;
    for (int i = 0; i < 60; ++i) {
        figures.push_back(AddFigure({float(i % 10) * 3 - 15, 0, float(i / 10) * 8 - 20}, {{0, 0.5f, 0}, {0, 1.2f, 0}}));
        figures.back()->AddComponent<FigureBounds>()->radius = 2;
    }
    for (int i = 0; i < 3; ++i) {
        GameObject* lamp = engine.CreateObject("Lamp");
        lamp->transform().SetPosition({float(i) * 4 - 4, 3, 2});
        lamp->AddComponent<Light>()->range = 8;
    }
    engine.CreateObject("Smoke")->AddComponent<ParticleSystem>()->Emit(20);
    auto* marks = engine.CreateObject("Marks")->AddComponent<DecalLayer>();
    for (int i = 0; i < 10; ++i) marks->Add(Decal{});
    const auto frameOf = [&](int step) {
        for (size_t i = 0; i < figures.size(); ++i) {
            figures[i]->transform().Translate({0, 0, i % 2 ? 0.5f : -0.5f}, Space::World);
            figures[i]->transform().GetChild(1)->gameObject().GetComponent<MeshRenderer>()->SetColor(
                {float((step + int(i)) % 2), 0.5f, 0.5f, 1});
        }
        Gather();
    };
    for (int step = 0; step < 3; ++step) frameOf(step);
    int64_t allocations = 0;
    std::string where;
    for (int step = 3; step < 13; ++step) {
        for (size_t i = 0; i < figures.size(); ++i) figures[i]->transform().Rotate(Vec3(0, 1, 0), 5);
        heapcount::Start(heapcount::Threads::This);
        frameOf(step);
        heapcount::Stop();
        allocations += heapcount::Count();
        if (heapcount::Count() > 0 && where.empty()) where = heapcount::Report();
    }
    EXPECT_EQ(allocations, 0) << where;
    EXPECT_GT(frame.instances.size(), 20u);
    EXPECT_FALSE(frame.lights.empty());
    EXPECT_FALSE(frame.particles.empty());
    EXPECT_FALSE(frame.decals.empty());
}

// A part outside its figure's bounds is named once, however often it is seen.
TEST_F(Gathering, APartOutsideItsFigureBoundsIsReportedOnce) {
    LogCapture log;
    GameObject* figure = AddFigure({0, 0, 0}, {{0, 1, 0}, {0, 4, 0}});
    figure->transform().GetChild(1)->gameObject().name = "Antenna";
    figure->AddComponent<FigureBounds>()->radius = 2;
    for (int i = 0; i < 3; ++i) Gather();
    EXPECT_EQ(log.Count("beyond their radius"), 1u);
    EXPECT_TRUE(log.Contains("Figure: its part Antenna reaches 4.43 m"));
}

}  // namespace
}  // namespace rt::test
