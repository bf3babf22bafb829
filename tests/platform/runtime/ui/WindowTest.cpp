// The interface in the game's own window: it hooks itself in, draws over the 3D
// scene, follows the window's size, places world-space canvases with the main
// camera, and takes the window's mouse events.
#include <SDL.h>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/RenderTypes.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "tests/platform/runtime/ui/UiFixture.h"

namespace rt::test {
namespace {

// Runs the interface through a real Window and RenderSystem instead of a bare context. The base
// constructor has already added the UiSystem when the window and the renderer join the same
// engine, and from then on engine.Frame does the drawing and event handling. Shoot turns a frame
// into an image through a PNG file, and Share measures colours in it.
class WindowedInterface : public UiTest {
protected:
    WindowedInterface() {
        RegisterRenderTypes();
        WindowOptions o;
        o.width = 800;
        o.height = 600;
        o.vsync = false;
        o.pacing = false;
        window = engine.AddSystem(std::make_unique<Window>(engine, o));
        // The renderer is built on the window, so the window has to be added first.
        engine.AddSystem(std::make_unique<RenderSystem>(engine, window));
        ui->SetScreenSize({1, 1});  // the window's size must win
    }

    // The first frame lets the interface settle at the window's size; the second carries out the
    // screenshot request, so the file can be read right after it. A failed load is reported but
    // does not stop the test, so callers should check the image before indexing into it.
    ImageData Shoot(const std::string& name) {
        const auto file = std::filesystem::path(DEADAXLE_BINARY_DIR) / "screenshots" / (name + ".png");
        std::filesystem::create_directories(file.parent_path());
        engine.Frame(0.02);
        window->RequestScreenshot(file);
        engine.Frame(0.02);
        std::string error;
        ImageData image = LoadPng(file, error);
        EXPECT_TRUE(error.empty()) << error;
        return image;
    }
    // Skips the outermost pixels, ignores alpha and returns 0 for an empty area. The rect must lie
    // within the image, as nothing is clamped.
    static float Share(const ImageData& img, const ui::Rect& r, Color c, int tolerance = 24) {
        int hit = 0, all = 0;
        for (int y = int(r.min.y) + 1; y < int(r.max.y) - 1; ++y)
            for (int x = int(r.min.x) + 1; x < int(r.max.x) - 1; ++x) {
                const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
                hit += std::abs(p[0] - int(c.r * 255)) <= tolerance && std::abs(p[1] - int(c.g * 255)) <= tolerance &&
                       std::abs(p[2] - int(c.b * 255)) <= tolerance;
                ++all;
            }
        return all ? float(hit) / float(all) : 0;
    }

    Window* window = nullptr;
};

TEST_F(WindowedInterface, TheMenuIsDrawnInTheWindowAndTakesItsClicks) {
    LoadTestCanvas();
    const ImageData image = Shoot("interface-menu");
    // Fatal on purpose: Share would read outside the pixel data of an image that failed to load.
    ASSERT_EQ(image.width, 800);
    EXPECT_EQ(ui->screenSize(), Vec2(800, 600));
    const auto bar = *ui->ScreenRect(*Find("Canvas/Panel/Volume"));
    EXPECT_GT(Share(image, {bar.min, {bar.min.x + bar.size().x * 0.7f, bar.max.y}}, {1, 0.5f, 0, 1}), 0.95f);
    const float letters = Share(image, *ui->ScreenRect(*Find("Canvas/Panel/Title")), {1, 1, 1, 1}, 60);
    EXPECT_GT(letters, 0.04f);
    EXPECT_LT(letters, 0.6f);

    // A click pushed through SDL's queue reaches the button through the window.
    const Vec2 play = ui->ScreenRect(*Find("Canvas/Panel/Play"))->center();
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(play.x);
        e.button.y = int(play.y);
        SDL_PushEvent(&e);
    }
    // The pushed events wait in SDL's queue until this frame handles them, press before release,
    // which together make one click.
    engine.Frame(0.02);
    EXPECT_EQ(Find("Canvas")->GetComponent<ClickRecorder>()->clicks, 1);
}

TEST_F(WindowedInterface, WorldCanvasesFollowTheMainCamera) {
    GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    auto* canvas = engine.CreateObject("Health Bar")->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    canvas->gameObject().AddComponent<RectTransform>()->sizeDelta = {100, 20};
    canvas->gameObject().AddComponent<Image>()->color = {1, 0, 0, 1};
    // The rect of 100 by 20 units shrinks to 1 by 0.2 in the world.
    canvas->transform().SetLocalScale(Vec3(0.01f));
    canvas->transform().SetPosition({0, 0, 5});  // straight ahead
    engine.Frame(0.02);
    const auto r = ui->ScreenRect(canvas->gameObject());
    // A canvas out of view has no rect, so this must hold before r is dereferenced.
    ASSERT_TRUE(r);
    // The camera was left where it was created, so a point straight ahead falls on the middle of
    // the 800x600 window.
    EXPECT_NEAR(r->center().x, 400, 1);
    EXPECT_NEAR(r->center().y, 300, 1);
    const ImageData image = Shoot("interface-world-bar");
    EXPECT_GT(Share(image, *r, {1, 0, 0, 1}), 0.9f);
    canvas->transform().SetPosition({0, 0, -5});  // behind the camera
    // No frame runs in between: the rect is worked out from the canvas's current position.
    EXPECT_FALSE(ui->ScreenRect(canvas->gameObject()));
}

}  // namespace
}  // namespace rt::test
