#include <gtest/gtest.h>

#include "platform/runtime/render/Environment.h"
#include "platform/runtime/render/Light.h"
#include "tests/platform/runtime/render/GlFixture.h"

namespace rt::test {
namespace {

// The preview arena seen from the chase camera, by day and by night. The pictures
// land in the build folder's screenshots/ for people to look at.
class Arena : public GlFixture {
protected:
    Arena() : GlFixture(TestWindow(960, 540)) { LoadScene("ArenaPreview.json"); }

    // Night: a dark sky, the moon for a sun, headlights and street lamps on.
    void MakeNight() {
        auto* env = engine.Find("Environment")->GetComponent<Environment>();
        env->skyColor = {0.03f, 0.04f, 0.09f, 1};
        env->horizonColor = {0.07f, 0.08f, 0.13f, 1};
        env->groundColor = {0.03f, 0.03f, 0.04f, 1};
        env->ambientSkyColor = {0.14f, 0.16f, 0.25f, 1};
        env->ambientGroundColor = {0.06f, 0.06f, 0.07f, 1};
        env->fogColor = {0.06f, 0.07f, 0.11f, 1};
        env->fogStart = 30;
        env->fogEnd = 160;
        auto* moon = engine.Find("Sun")->GetComponent<Light>();
        moon->color = {0.6f, 0.7f, 1, 1};
        moon->intensity = 0.3f;
        for (Light* l : engine.FindObjectsOfType<Light>(true))
            if (l->type != LightType::Directional) l->SetEnabled(true);
        for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
            if (r->emission().r > 0) r->SetEmissionIntensity(3);
    }

    static double Mean(const ImageData& image) {
        double sum = 0;
        for (size_t i = 0; i < image.rgba.size(); i += 4) sum += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2];
        return sum / double(image.rgba.size() / 4);
    }
};

TEST_F(Arena, ByDayTheArenaIsLitShadedAndBatched) {
    Quality::SetLevel(engine, 5);
    const ImageData image = Shoot("arena-day-ultra", 30);
    EXPECT_GT(Mean(image), 250);
    // The horde costs the same draws whether it has 60 figures or 5.
    const int drawsWithHorde = renderer->lastDrawCalls();
    int removed = 0;
    for (GameObject* o : engine.scenes().GetActiveScene().GetRootGameObjects())
        if (o->name == "Zombie" && removed < 55) {
            engine.Destroy(o);
            ++removed;
        }
    engine.Frame(0.02);
    engine.Frame(0.02);
    EXPECT_EQ(removed, 55);
    EXPECT_EQ(renderer->lastDrawCalls(), drawsWithHorde);
    EXPECT_LE(drawsWithHorde, 40);
    Quality::SetLevel(engine, 0);
    const ImageData low = Shoot("arena-day-very-low", 2);
    EXPECT_GT(Mean(low), 250);
}

TEST_F(Arena, AtNightHeadlightsLightTheGroundAhead) {
    Quality::SetLevel(engine, 3);
    MakeNight();
    const ImageData image = Shoot("arena-night-high", 30);
    Camera* camera = Camera::main(engine);
    const int ahead = Brightness(PixelAt(image, *camera, {0, 0, 5}));
    const int beside = Brightness(PixelAt(image, *camera, {-9, 0, 5}));
    EXPECT_GT(ahead, beside + 60) << "ahead " << ahead << ", beside " << beside;
    EXPECT_LT(Mean(image), 200) << "night is dark";
}

}  // namespace
}  // namespace rt::test
