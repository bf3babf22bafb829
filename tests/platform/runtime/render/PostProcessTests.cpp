#include <gtest/gtest.h>

#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/Environment.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/QualitySettings.h"
#include "tests/platform/runtime/render/GlFixture.h"

namespace rt::test {
namespace {

// A night ground with one glowing lamp and one pale, brightly lit but not glowing
// box beside it, seen from above, under quality rows that differ only in the image
// pass's settings.
class PostProcessPictures : public GlFixture {
protected:
    PostProcessPictures() {
        auto* env = engine.CreateObject("Environment")->AddComponent<Environment>();
        env->skyColor = env->horizonColor = env->fogColor = {0.02f, 0.02f, 0.04f, 1};
        env->ambientSkyColor = {0.1f, 0.1f, 0.14f, 1};
        env->ambientGroundColor = {0.05f, 0.05f, 0.05f, 1};
        env->fog = false;
        GameObject* ground = engine.CreateObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<MeshRenderer>()->SetSize({40, 1, 40});
        GameObject* lamp = engine.CreateObject("Lamp");
        lamp->transform().SetPosition({-2, 0.5f, 0});
        auto* bulb = lamp->AddComponent<MeshRenderer>();
        bulb->SetEmission({1, 0.9f, 0.7f, 1});
        bulb->SetEmissionIntensity(3);
        GameObject* box = engine.CreateObject("Box");
        box->transform().SetPosition({2, 0.5f, 0});
        box->AddComponent<MeshRenderer>()->SetColor({1, 1, 1, 1});
        GameObject* spot = engine.CreateObject("Light");
        spot->transform().SetPosition({2, 2.5f, 0});
        auto* light = spot->AddComponent<Light>();
        light->type = LightType::Point;
        light->range = 4;
        light->intensity = 6;
        GameObject* cam = engine.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 8, -0.01f});
        cam->transform().LookAt({0, 0, 0});
        camera = cam->AddComponent<Camera>();
    }

    // The picture under a quality row with these image settings.
    ImageData With(const char* name, float bloom, float vignette) {
        QualityLevel q;
        q.msaa = 0;
        q.shadows = false;
        q.bloom = bloom;
        q.vignette = vignette;
        QualitySettings::SetLevels(engine, {q, q, q, q, q, q});
        ImageData image = Shoot(name, 3);
        drawCalls = renderer->lastDrawCalls();
        return image;
    }

    Camera* camera = nullptr;
    int drawCalls = 0;
};

TEST_F(PostProcessPictures, BloomHalosWhatGlowsAndNotWhatIsMerelyBright) {
    const ImageData plain = With("post-plain", 0, 0);
    const int plainDraws = drawCalls;
    const ImageData bloom = With("post-bloom", 1, 0);
    // Beside the lamp (a metre from its edge, on the dark ground) the glow shows.
    const Vec3 besideLamp{-2, 0, 1.2f}, besideBox{2, 0, 1.2f}, far{0, 0, -3.5f};
    EXPECT_GT(Brightness(PixelAt(bloom, *camera, besideLamp)), Brightness(PixelAt(plain, *camera, besideLamp)) + 15);
    // The lit white box is as bright, but it does not glow.
    EXPECT_GT(Brightness(PixelAt(plain, *camera, {2, 1, 0})), 600);
    EXPECT_NEAR(Brightness(PixelAt(bloom, *camera, besideBox)), Brightness(PixelAt(plain, *camera, besideBox)), 6);
    EXPECT_NEAR(Brightness(PixelAt(bloom, *camera, far)), Brightness(PixelAt(plain, *camera, far)), 6);
    // One masked copy, one round of a two-way blur, one composite.
    EXPECT_EQ(drawCalls, plainDraws + 4);
}

TEST_F(PostProcessPictures, TheVignetteDarkensTheCornersOnly) {
    const ImageData plain = With("post-vignette-off", 0, 0);
    const int plainDraws = drawCalls;
    const ImageData vignette = With("post-vignette", 0, 0.6f);
    auto at = [](const ImageData& image, int x, int y) {
        return Brightness(&image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4]);
    };
    const int cx = plain.width / 2, cy = plain.height / 2;
    EXPECT_NEAR(at(vignette, cx, cy + 40), at(plain, cx, cy + 40), 3);
    EXPECT_LT(at(vignette, 4, 4) * 10, at(plain, 4, 4) * 8);
    EXPECT_LT(at(vignette, plain.width - 5, plain.height - 5) * 10, at(plain, plain.width - 5, plain.height - 5) * 8);
    EXPECT_EQ(drawCalls, plainDraws + 1);  // the composite alone
}

}  // namespace
}  // namespace rt::test
