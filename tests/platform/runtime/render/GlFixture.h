// An engine with a real window on SDL's offscreen driver (a real OpenGL context
// without a display) and the renderer drawing into it.
#pragma once

#include <gtest/gtest.h>

#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"
#include "tests/platform/runtime/render/RenderFixture.h"
#include "tests/platform/runtime/render/TakeScreenshot.h"

namespace rt::test {

inline WindowOptions TestWindow(int width = 640, int height = 360) {
    WindowOptions o;
    o.title = "Dead Axle test";
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.pacing = false;
    return o;
}

class GlFixture : public ::testing::Test {
protected:
    explicit GlFixture(WindowOptions options = TestWindow()) {
        RegisterCoreTypes();
        RegisterRenderTypes();
        Quality::SetLevel(engine, 3);
        window = engine.AddSystem(std::make_unique<Window>(engine, options));
        renderer = engine.AddSystem(std::make_unique<RenderSystem>(engine, window));
    }
    ~GlFixture() override {
        Quality::SetLevel(engine, 3);
    }

    void LoadScene(const std::string& file) {
        const auto path = std::filesystem::path(DEADAXLE_TEST_DATA_DIR) / "data" / file;
        engine.scenes().LoadSceneFromJson(path.stem().string(), ReadJsonFile(path), path.string());
    }

    // Runs frames and returns the last one's picture, through a PNG file.
    ImageData Shoot(const std::string& name, int frames = 2) {
        for (int i = 1; i < frames; ++i) engine.Frame(0.02);
        return TakeScreenshot(engine, *window, name);
    }

    Engine engine{AssetsConfig()};
    Window* window = nullptr;
    RenderSystem* renderer = nullptr;
};

// The pixel of a picture where a world point appears (pictures store the top row first).
inline const uint8_t* PixelAt(const ImageData& image, const Camera& camera, Vec3 world) {
    const Vec3 s = camera.WorldToScreenPoint(world);
    const int x = std::clamp(int(s.x), 0, image.width - 1);
    const int y = std::clamp(image.height - 1 - int(s.y), 0, image.height - 1);
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
}

inline int Brightness(const uint8_t* p) { return int(p[0]) + int(p[1]) + int(p[2]); }

inline int ColorDistance(const uint8_t* p, Color c) {
    return std::abs(int(p[0]) - int(std::lround(c.r * 255))) + std::abs(int(p[1]) - int(std::lround(c.g * 255))) +
           std::abs(int(p[2]) - int(std::lround(c.b * 255)));
}

}  // namespace rt::test
