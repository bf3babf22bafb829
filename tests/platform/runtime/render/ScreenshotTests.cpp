#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/Light.h"
#include "tests/platform/runtime/render/GlFixture.h"

namespace rt::test {
namespace {

class Screenshots : public GlFixture {};

// The acceptance picture: a lit box, a sphere and a textured ground. The sky area
// shows the clear colour; the objects and the ground do not.
TEST_F(Screenshots, ALitSceneIsDrawnOverTheClearColour) {
    LoadScene("ScreenshotScene.json");
    const ImageData image = Shoot("lit-box-sphere-ground");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    Camera* camera = Camera::main(engine);
    ASSERT_NE(camera, nullptr);
    const Color clear = camera->clearColor;

    const uint8_t* top = &image.rgba[(10 * size_t(image.width) + 320) * 4];
    EXPECT_LE(ColorDistance(top, clear), 3) << "the sky area is the clear colour";
    const uint8_t* box = PixelAt(image, *camera, {-1.2f, 0.6f, -0.6f});
    const uint8_t* sphere = PixelAt(image, *camera, {1.3f, 0.6f, -0.1f});
    const uint8_t* ground = PixelAt(image, *camera, {0, 0, -3});
    for (const uint8_t* p : {box, sphere, ground}) EXPECT_GT(ColorDistance(p, clear), 60);
    EXPECT_GT(int(box[0]), int(box[2]) + 60) << "the box is red";
    EXPECT_GT(int(sphere[2]), int(sphere[0]) + 60) << "the sphere is blue";

    // The checker pattern shows: the ground is not one flat colour.
    int darkest = 255 * 3, brightest = 0;
    for (float x = -4; x <= 4; x += 0.25f) {
        const int b = Brightness(PixelAt(image, *camera, {x, 0, -2.5f}));
        darkest = std::min(darkest, b);
        brightest = std::max(brightest, b);
    }
    EXPECT_GT(brightest - darkest, 40) << "the ground is textured";
}

// Shadows from the sun at the higher levels and none at the lowest: the ground
// right next to the box on the side away from the sun is darker than open ground.
TEST_F(Screenshots, TheSunCastsShadowsOnlyAtLevelsThatHaveThem) {
    LoadScene("ScreenshotScene.json");
    GameObject* ground = engine.Find("Ground");
    ground->GetComponent<MeshRenderer>()->SetTexture(TextureKind::None);  // plain, for a fair comparison
    GameObject* sun = engine.Find("Sun");
    sun->transform().SetRotation(math::Euler(45, 90, 0));  // light travels towards +X
    Camera* camera = Camera::main(engine);
    const Vec3 shadowed{-0.2f, 0, -0.2f}, open{-2.6f, 0, -0.2f};

    Quality::SetLevel(engine, 5);
    ImageData image = Shoot("shadows-ultra");
    const int inShadow = Brightness(PixelAt(image, *camera, shadowed));
    const int inLight = Brightness(PixelAt(image, *camera, open));
    EXPECT_LT(inShadow, inLight * 3 / 4) << "shadowed " << inShadow << ", open " << inLight;

    Quality::SetLevel(engine, 0);
    image = Shoot("shadows-very-low");
    EXPECT_GT(Brightness(PixelAt(image, *camera, shadowed)), Brightness(PixelAt(image, *camera, open)) * 9 / 10)
        << "no shadows at the lowest level";
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

// --screenshot FILE --frames N: the window presents N frames, writes the last one
// and asks the engine to quit.
TEST_F(Screenshots, AScreenshotRunWritesItsFrameAndQuits) {
    LoadScene("ScreenshotScene.json");
    const auto file = std::filesystem::path(DEADAXLE_BINARY_DIR) / "screenshots" / "run.png";
    std::filesystem::remove(file);
    window->ScreenshotAfterFrames(file, 3);
    int frames = 0;
    while (!engine.IsQuitting() && frames < 10) {
        engine.Frame(0.02);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(window->screenshotFailed());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(Screenshots, AScreenshotThatCannotBeWrittenIsAnError) {
    LoadScene("ScreenshotScene.json");
    const auto blocker = std::filesystem::path(DEADAXLE_BINARY_DIR) / "screenshots" / "not-a-folder";
    std::filesystem::create_directories(blocker.parent_path());
    { std::ofstream(blocker) << "a file where a folder should be"; }
    LogCapture log;
    window->ScreenshotAfterFrames(blocker / "shot.png", 1);
    engine.Frame(0.02);
    EXPECT_TRUE(window->screenshotFailed());
    EXPECT_TRUE(engine.IsQuitting());
    EXPECT_TRUE(log.Contains("Screenshot not saved"));
}

// The scene fills the window after a resize, in either shape: none of the
// picture is left at the window's black. SDL's offscreen driver keeps the surface
// of the size the window opened at, so this runs under Xvfb (see CMakeLists.txt).
TEST_F(Screenshots, AResizedWindowIsDrawnEdgeToEdge) {
    if (std::string(SDL_GetCurrentVideoDriver()) == "offscreen")
        GTEST_SKIP() << "the offscreen driver does not resize its surface";
    LoadScene("ScreenshotScene.json");
    for (Vec2 size : {Vec2(360, 640), Vec2(800, 300)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        SDL_SetWindowSize(window->sdl(), int(size.x), int(size.y));
        engine.Frame(0.02);  // the size event arrives
        EXPECT_EQ(window->drawableSize(), size);
        EXPECT_EQ(engine.application().orientation,
                  size.x >= size.y ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
        const ImageData image = Shoot("resized");
        ASSERT_EQ(image.width, int(size.x));
        ASSERT_EQ(image.height, int(size.y));
        for (int y : {0, image.height / 2, image.height - 1})
            for (int x : {0, image.width / 2, image.width - 1})
                EXPECT_GT(Brightness(&image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4]), 0)
                    << "black at " << x << ", " << y;
    }
}

}  // namespace
}  // namespace rt::test
