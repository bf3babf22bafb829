// Draws the test menu into an offscreen OpenGL context and checks the pixels:
// the title's letters, the slider's fill and what lies beyond it.
#include <GL/gl.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <functional>

#include "tests/platform/runtime/ui/UiFixture.h"

#include "platform/runtime/ui/DevOverlay.h"

namespace rt::test {
namespace {

// Draws the interface into a hidden 800x600 window with its own OpenGL 3.3 core context and
// measures the pixels read back. SetUp makes the context current and gives the UI system the same
// size as the window, so a ScreenRect can be used directly as pixel coordinates. Tests take a
// frame with Capture, then ask CountNear what share of a control's rect is close to an expected
// colour.
class Screenshot : public UiTest {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Attributes apply to windows and contexts created afterwards, so they are set before
        // both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("ui", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        gl = SDL_GL_CreateContext(window);
        ASSERT_TRUE(gl) << SDL_GetError();
        SDL_GL_MakeCurrent(window, gl);
        ui->SetScreenSize({kWidth, kHeight});
    }
    void TearDown() override {
        engine.GetSystem<UiSystem>()->SetScreenSize({kWidth, kHeight});
        // TearDown also runs when an ASSERT in SetUp returned early, so either handle may still be
        // null here.
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // The frame as RGBA rows from the top.
    std::vector<uint8_t> Capture(const std::function<void()>& drawAfter = {}) {
        glViewport(0, 0, kWidth, kHeight);
        // Opaque black is what translucent graphics blend with, and expected colours depend on it:
        // half-transparent red comes out as 0.5 red.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ui->Draw();
        // The extra drawing goes on top of the interface and is still part of the pixels read
        // below.
        if (drawAfter) drawAfter();
        glFinish();
        std::vector<uint8_t> bottomUp(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> rows(bottomUp.size());
        // OpenGL hands back the bottom row first, so row 0 of the result is copied from row 599 of
        // what was read. RGBA rows are a multiple of four bytes long, so the default pack
        // alignment adds no padding between them.
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * kWidth * 4], kWidth * 4, &rows[size_t(y) * kWidth * 4]);
        // DEADAXLE_SCREENSHOT_DIR keeps the frames as PNG files for a look.
        if (const char* dir = std::getenv("DEADAXLE_SCREENSHOT_DIR")) {
            // The surface borrows the memory of rows and copies nothing, so it has to be freed
            // before rows is returned.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), kWidth, kHeight, 32, kWidth * 4,
                                                                SDL_PIXELFORMAT_ABGR8888);
            // The counter keeps several captures of one test apart, as in name_1.png and
            // name_2.png.
            const std::string file = std::string(dir) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                     std::to_string(++shots) + ".png";
            if (s) IMG_SavePNG(s, file.c_str());
            SDL_FreeSurface(s);
        }
        return rows;
    }

    struct Count {
        int matching = 0, total = 0;
        // An empty area gives 0 instead of a division by zero. It then fails a check for a minimum
        // share but passes one for a maximum.
        float share() const { return total ? float(matching) / float(total) : 0; }
    };
    // Pixels in a screen rect close to a colour.
    static Count CountNear(const std::vector<uint8_t>& px, const ui::Rect& r, Color c, int tolerance = 24) {
        Count n;
        // The outermost pixels are left out, since edges may be blended: a rect over y 100..120 is
        // sampled from 101 to 118. Coordinates are not clamped, so the rect must lie inside the
        // frame.
        for (int y = int(r.min.y) + 1; y < int(r.max.y) - 1; ++y)
            for (int x = int(r.min.x) + 1; x < int(r.max.x) - 1; ++x) {
                const uint8_t* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
                // Alpha is not compared. A channel of 0.1 becomes 25, which the default tolerance
                // of 24 widens to 1..49.
                const bool near = std::abs(p[0] - int(c.r * 255)) <= tolerance && std::abs(p[1] - int(c.g * 255)) <= tolerance &&
                                  std::abs(p[2] - int(c.b * 255)) <= tolerance;
                n.matching += near;
                ++n.total;
            }
        return n;
    }

    static constexpr int kWidth = 800, kHeight = 600;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    int shots = 0;
};

TEST_F(Screenshot, TheMenuShowsItsTextAndTheSlidersFill) {
    LoadTestCanvas();
    const auto pixels = Capture();
    const Color panel{0.1f, 0.12f, 0.2f, 1}, white{1, 1, 1, 1}, orange{1, 0.5f, 0, 1}, track{0.35f, 0.35f, 0.4f, 1};

    // The title: white letters on the panel, neither all letters nor none.
    const auto title = *ui->ScreenRect(*Find("Canvas/Panel/Title"));
    // A tolerance of 60 takes white down to 195, so that partly blended letter edges count too.
    const Count letters = CountNear(pixels, title, white, 60);
    EXPECT_GT(letters.share(), 0.04f);
    EXPECT_LT(letters.share(), 0.6f);
    EXPECT_GT(CountNear(pixels, title, panel).share(), 0.3f);

    // The slider at 7 of 10: the fill covers the left 70 % of the track.
    const auto bar = *ui->ScreenRect(*Find("Canvas/Panel/Volume"));
    // The split stays at 70 % for both captures, so the second one can be compared over the same
    // two areas.
    const ui::Rect filled{bar.min, {bar.min.x + bar.size().x * 0.7f, bar.max.y}};
    const ui::Rect empty{{bar.min.x + bar.size().x * 0.7f, bar.min.y}, bar.max};
    EXPECT_GT(CountNear(pixels, filled, orange).share(), 0.95f);
    EXPECT_GT(CountNear(pixels, empty, track).share(), 0.95f);

    // Moving the value moves the fill.
    Find("Canvas/Panel/Volume")->GetComponent<Slider>()->SetValue(2);
    const auto after = Capture();
    EXPECT_GT(CountNear(after, empty, track).share(), 0.95f);
    // At 2 of 10 the fill covers 20 % of the bar, which is 2/7 or about 29 % of this area, hence a
    // limit of 0.4.
    EXPECT_LT(CountNear(after, filled, orange).share(), 0.4f);

    // The button and its label.
    const auto play = *ui->ScreenRect(*Find("Canvas/Panel/Play"));
    EXPECT_GT(CountNear(after, play, {0.1f, 0.6f, 0.2f, 1}).share(), 0.5f);
    EXPECT_GT(CountNear(after, play, white, 60).share(), 0.03f);
}

TEST_F(Screenshot, OverridePicturesAndGroupAlphaAreDrawn) {
    Canvas* canvas = MakeCanvas();
    GameObject* promo = MakeRect(canvas->gameObject(), "Promo", {0, 0}, {200, 200});
    auto* image = promo->AddComponent<Image>();
    // Left half red, right half blue.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rgba.insert(rgba.end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
    ASSERT_TRUE(image->SetOverridePicture(4, 4, rgba));
    const auto r = *ui->ScreenRect(*promo);
    // The picture's four columns are stretched to 50 pixels each over x 300..500. Smoothing
    // between red and blue would fall between the column centres at 375 and 425, so the areas stop
    // at 370 and start again at 430.
    const ui::Rect left{r.min, {r.center().x - 30, r.max.y}}, right{{r.center().x + 30, r.min.y}, r.max};
    auto px = Capture();
    EXPECT_GT(CountNear(px, left, {1, 0, 0, 1}).share(), 0.95f);
    EXPECT_GT(CountNear(px, right, {0, 0, 1, 1}).share(), 0.95f);

    promo->AddComponent<CanvasGroup>()->alpha = 0.5f;
    px = Capture();
    // Half of 255 over black is about 127. The tight tolerance of 8 tells this apart from both
    // full red and no red.
    EXPECT_GT(CountNear(px, left, {0.5f, 0, 0, 1}, 8).share(), 0.95f);
}

TEST_F(Screenshot, TheDeveloperOverlayDrawsOverTheInterface) {
    LoadTestCanvas();
    auto* overlay = engine.AddSystem(std::make_unique<DevOverlay>(engine));
    const auto drawOverlay = [&] { overlay->Draw(window); };
    const auto hidden = Capture(drawOverlay);  // hidden: draws nothing
    // Whole frames are compared byte for byte, so a single pixel touched by the hidden overlay
    // would fail this.
    EXPECT_EQ(hidden, Capture());
    overlay->SetVisible(true);
    const auto shown = Capture(drawOverlay);
    // Its window sits at the top left, over the title; the bottom-right corner is untouched.
    const ui::Rect topLeft{{20, 20}, {200, 120}}, bottomRight{{600, 500}, {800, 600}};
    EXPECT_LT(CountNear(shown, topLeft, {0.1f, 0.12f, 0.2f, 1}, 4).share(), 0.5f);
    // A share of exactly 1 means that every sampled pixel still has the panel's colour.
    EXPECT_EQ(CountNear(shown, bottomRight, {0.1f, 0.12f, 0.2f, 1}).share(), 1.0f);
    // TearDown deletes the context before the engine, a member of the fixture, is destroyed. The
    // overlay therefore gives up its graphics while the context still exists.
    overlay->ReleaseGraphics();
}

}  // namespace
}  // namespace rt::test
