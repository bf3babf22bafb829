// Ground marks: the layer's ring of decals, how they fade, what the renderer is
// handed at each quality level, and fixed marks read from a scene file.
#include <gtest/gtest.h>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/DecalLayer.h"
#include "platform/runtime/render/QualitySettings.h"
#include "tests/platform/runtime/render/RenderFixture.h"

namespace rt::test {
namespace {

class Decals : public RenderFixture {
protected:
    DecalLayer* Layer(const std::string& name, int capacity, float lifetime, float fadeTime) {
        GameObject* o = engine.CreateObject(name);
        auto* layer = o->AddComponent<DecalLayer>();
        layer->capacity = capacity;
        layer->lifetime = lifetime;
        layer->fadeTime = fadeTime;
        return layer;
    }
    // The x position doubles as the mark's identity in the ring test. The colour's alpha of 0.5 is
    // the mark's full strength, which fading scales down.
    static Decal At(float x, DecalShape shape = DecalShape::Tread) {
        Decal d;
        d.position = {x, 0, 0};
        d.size = {0.3f, 1};
        d.color = {0.1f, 0.1f, 0.1f, 0.5f};
        d.shape = shape;
        return d;
    }
    // Runs whole frames of 0.02 s. Adding a half before the cut to int rounds to the nearest
    // count, so a quotient just under a whole number loses no frame: 0.52 s gives int(26.5) = 26
    // frames.
    void Seconds(double s) {
        for (int i = 0, n = int(s / 0.02 + 0.5); i < n; ++i) engine.Frame(0.02);
    }
    // The default budget is far above what the tests put in a layer they gather this way, so it
    // leaves nothing out.
    std::vector<DecalInstance> Gathered(const DecalLayer& layer, size_t budget = 100000) {
        std::vector<DecalInstance> out;
        layer.Gather(budget, out);
        return out;
    }
};

TEST_F(Decals, ARingKeepsTheNewestAndGathersThemOldestFirstWithinTheBudget) {
    DecalLayer* layer = Layer("Tracks", 4, 10, 5);
    // Marks 4 and 5 overwrite marks 0 and 1, which leaves 2 to 5; hence the i + 2 below.
    for (int i = 0; i < 6; ++i) layer->Add(At(float(i)));
    ASSERT_EQ(layer->count(), 4u) << "past its capacity a new mark replaces the oldest";
    const auto all = Gathered(*layer);
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_FLOAT_EQ(all[i].positionYaw.x, float(i + 2));
        EXPECT_FLOAT_EQ(all[i].positionYaw.y, layer->lift) << "lifted off the ground";
        EXPECT_FLOAT_EQ(all[i].sizeShape.z, float(int(DecalShape::Tread)));
        EXPECT_FLOAT_EQ(all[i].color.w, 0.5f) << "fresh marks carry their own strength";
    }
    // The budget cuts from the old end, yet what remains still comes oldest first: 4, then 5.
    const auto two = Gathered(*layer, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(two[0].positionYaw.x, 4) << "a short budget takes the newest";
    EXPECT_FLOAT_EQ(two[1].positionYaw.x, 5);
    layer->Clear();
    EXPECT_TRUE(Gathered(*layer).empty());
}

// Game seconds after a mark was made, and its strength then, with a lifetime of
// 2 s and a fade of 1 s; at the end the faded mark is gone from the ring.
TEST_F(Decals, AMarkKeepsItsStrengthForItsLifetimeThenFadesAndIsDropped) {
    DecalLayer* layer = Layer("Blood", 16, 2, 1);
    layer->Add(At(0));
    struct Step {
        double after;  // seconds since the previous step
        float strength;
    };
    // The steps add up to ages of 1, 1.98, 2.5 and 2.8 s. Up to 2 s the strength is 1, then it
    // falls in a straight line to 0 at 3 s, so 2.5 s gives (3 - 2.5) / 1 = 0.5.
    const std::vector<Step> steps{{1.0, 1}, {0.98, 1}, {0.52, 0.5f}, {0.3, 0.2f}};
    for (const Step& s : steps) {
        Seconds(s.after);
        // One frame of fading changes the strength by 0.02, so the tolerance allows for being a
        // frame early or late.
        EXPECT_NEAR(layer->StrengthOf(0), s.strength, 0.03f) << "at " << engine.time().now();
        ASSERT_EQ(Gathered(*layer).size(), 1u);
        // Fading multiplies the mark's own alpha: at half strength 0.5 becomes 0.25.
        EXPECT_NEAR(Gathered(*layer)[0].color.w, 0.5f * s.strength, 0.02f);
    }
    // This takes the age to 3.1 s, past lifetime plus fade, so the mark must leave the ring itself
    // and not just be drawn at strength 0.
    Seconds(0.3);
    EXPECT_EQ(layer->count(), 0u);
    EXPECT_TRUE(Gathered(*layer).empty());
}

TEST_F(Decals, TheQualityLevelCapsTheMarksDrawnAndEveryLayersFixedMarksComeFirst) {
    // The capacity is above the 3000 marks added to each layer and the lifetime far beyond the
    // single frame run, so only the quality level limits what is drawn.
    DecalLayer* first = Layer("Blood", 5000, 100, 1);
    DecalLayer* second = Layer("Tracks", 5000, 100, 1);
    second->fixedMarks = {At(-1, DecalShape::Patch)};  // behind a full first layer, still drawn
    for (int i = 0; i < 3000; ++i) first->Add(At(float(i), DecalShape::Splat));
    for (int i = 0; i < 3000; ++i) second->Add(At(float(i)));
    Camera* camera = AddCamera({0, 10, -10}, {0, 0, 0});
    engine.Frame(0.02);
    for (int level = 0; level < 6; ++level) {
        Quality::SetLevel(engine, level);
        const size_t cap = size_t(QualitySettings::Current(engine).decals);
        ASSERT_GT(cap, 1u) << "level " << level;
        RenderFrame frame;
        system->Gather(*camera, {640, 360}, frame);
        // 6001 is the 3000 marks of each layer plus the one fixed mark, the most there is to draw
        // however high the cap.
        EXPECT_EQ(frame.decals.size(), std::min<size_t>(cap, 6001)) << "level " << level;
        // The fixed mark belongs to the second layer but must still come before the first layer's
        // splashes.
        EXPECT_FLOAT_EQ(frame.decals[0].sizeShape.z, float(int(DecalShape::Patch))) << "the fixed mark lies beneath";
    }
    Quality::SetLevel(engine, 0);
    Quality::SetLevel(engine, 5);
    EXPECT_LT(QualitySettings::Levels(engine)[1].decals, QualitySettings::Levels(engine)[4].decals) << "Low stays cheap";
}

TEST_F(Decals, SplashesGoToTheFirstLayerAndNowhereWithoutOne) {
    EXPECT_EQ(DecalLayer::Main(engine), nullptr);
    EXPECT_FALSE(DecalLayer::Splat(engine, {1, 0, 2}, 1.5f));
    DecalLayer* blood = Layer("Blood", 8, 10, 1);
    // A second layer that must stay unused: both splashes are expected in the first.
    Layer("Tracks", 8, 10, 1);
    EXPECT_EQ(DecalLayer::Main(engine), blood);
    EXPECT_TRUE(DecalLayer::Splat(engine, {1, 0, 2}, 1.5f));
    // The same place and size as the call before, so any difference between the two marks comes
    // from Splat itself.
    EXPECT_TRUE(DecalLayer::Splat(engine, {1, 0, 2}, 1.5f));
    const auto marks = Gathered(*blood);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_FLOAT_EQ(marks[0].sizeShape.x, 1.5f);
    EXPECT_FLOAT_EQ(marks[0].sizeShape.z, float(int(DecalShape::Splat)));
    EXPECT_NE(marks[0].positionYaw.w, marks[1].positionYaw.w) << "each splash is turned its own way";
    EXPECT_NE(marks[0].sizeShape.w, marks[1].sizeShape.w) << "and has its own ragged edge";
}

TEST_F(Decals, FixedMarksAreReadFromTheSceneAndABadShapeNamesItsPath) {
    // The layer gets no Add call, so what it gathers can only come from fixedMarks.
    const Json good = Json::parse(R"({"objects": [{"name": "Floor Light", "components": [{"type": "DecalLayer",
        "fixedMarks": [{"position": [1, 0, 2], "yaw": 30, "size": [6, 4], "color": [1, 1, 1, 0.4], "shape": "Patch"}]}]}]})");
    engine.scenes().LoadSceneFromJson("Marks", good, "marks.json");
    DecalLayer* layer = engine.Find("Floor Light")->GetComponent<DecalLayer>();
    ASSERT_EQ(layer->fixedMarks.size(), 1u);
    const auto marks = Gathered(*layer);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_FLOAT_EQ(marks[0].positionYaw.z, 2);
    // The scene file gives yaw in degrees, while the renderer is handed radians: 30 becomes about
    // 0.5236.
    EXPECT_NEAR(marks[0].positionYaw.w, glm::radians(30.0f), 1e-5f);
    EXPECT_FLOAT_EQ(marks[0].sizeShape.y, 4);
    EXPECT_FLOAT_EQ(marks[0].color.w, 0.4f);
    EXPECT_FLOAT_EQ(marks[0].sizeShape.z, float(int(DecalShape::Patch)));

    // A copy that differs from the working scene in the shape's name alone, so nothing else can
    // explain the load failing.
    Json bad = good;
    bad["objects"][0]["components"][0]["fixedMarks"][0]["shape"] = "Puddle";
    try {
        engine.scenes().LoadSceneFromJson("Marks", bad, "marks.json");
        // FAIL records the failure and returns from the test, so the catch below is for what the
        // loader throws.
        FAIL() << "a shape that does not exist loads";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // The message must carry both the file name passed to the loader and the field, so that
        // whoever edits the scene can find the bad entry.
        EXPECT_NE(what.find("marks.json"), std::string::npos) << what;
        EXPECT_NE(what.find("fixedMarks"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace rt::test
