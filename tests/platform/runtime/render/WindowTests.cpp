/*
 * Drives a real window by queueing SDL events and running engine frames, then checks what the
 * window, the engine and the listeners made of them. A pushed event has no effect until the next
 * Frame handles the queue, so each test pushes first, runs a frame and only then looks. The tests
 * cover overlays, listeners, pausing, quitting, the order of teardown, keys and fullscreen. Tests
 * that expect a message open a LogCapture before the frame that logs it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/runtime/core/Log.h"
#include <fstream>

#include "tests/platform/runtime/core/EnvScope.h"
#include "tests/platform/runtime/render/GlFixture.h"

namespace rt::test {
namespace {

// Records pause and resume notifications.
class PauseProbe : public Behaviour {
    RT_TYPE(PauseProbe, Behaviour)
public:
    // One entry per notification, in order, so a repeated notice shows up as an extra element.
    std::vector<bool> pauses;

protected:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};
RT_REFLECT(PauseProbe) {}

class Windows : public GlFixture {
protected:
    // Only queues the event, addressed to the test's window by its id. Several calls before one
    // Frame are handled together in that frame.
    void PushWindowEvent(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.windowID = SDL_GetWindowID(window->sdl());
        SDL_PushEvent(&e);
    }
};

TEST_F(Windows, GetReturnsTheOpenWindowAndTheGameIsNoLongerHeadless) {
    EXPECT_EQ(Window::Get(), window);
    EXPECT_FALSE(engine.application().headless);
    EXPECT_EQ(window->size(), Vec2(640, 360));
    // Not an exact match, because on a high-density display the drawable may have more pixels than
    // the window has units.
    EXPECT_GE(window->drawableSize().x, 640);
    EXPECT_EQ(Camera::ScreenSize(engine), window->size());
    EXPECT_EQ(engine.application().orientation, ScreenOrientation::LandscapeLeft);
}

TEST_F(Windows, OverlaysDrawInOrderAfterTheScene) {
    std::vector<std::string> order;
    window->AddOverlay(200, [&] { order.push_back("developer"); });
    window->AddOverlay(100, [&] { order.push_back("interface"); });
    // The id picks out one of two overlays that share the order 100, so removing it must leave the
    // other in place.
    const int late = window->AddOverlay(100, [&] { order.push_back("interface 2"); });
    window->AddOverlay(-5, [&] { order.push_back("before"); });
    engine.Frame(0.02);
    // Lower numbers draw first, and the two at 100 keep the order in which they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"before", "interface", "interface 2", "developer"}));
    order.clear();
    window->RemoveOverlay(late);
    engine.Frame(0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "interface", "developer"}));
}

TEST_F(Windows, EveryEventReachesEveryListenerAndListenersMayLeaveWhileCalled) {
    std::vector<Uint32> first, second;
    // Declared before the listener and captured by reference, because the id exists only once
    // AddEventListener has returned; the listener reads it later, during the frame.
    int firstId = 0;
    firstId = window->AddEventListener([&](const SDL_Event& e) {
        first.push_back(e.type);
        // Removes itself in the middle of a dispatch. The second event, already queued for the
        // same frame, must not reach it, while the other listener must still get both.
        if (e.type == SDL_USEREVENT) window->RemoveEventListener(firstId);  // one is enough for this one
    });
    window->AddEventListener([&](const SDL_Event& e) { second.push_back(e.type); });
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    SDL_PushEvent(&e);
    engine.Frame(0.02);
    // Counts user events alone, since the window may deliver events of its own in the same frame.
    EXPECT_EQ(std::count(first.begin(), first.end(), Uint32(SDL_USEREVENT)), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), Uint32(SDL_USEREVENT)), 2);
}

TEST_F(Windows, MinimisingAndLosingFocusPauseAndComingBackResumes) {
    PauseProbe::StaticType();
    auto* probe = engine.CreateObject("Probe")->AddComponent<PauseProbe>();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    engine.Frame(0.02);
    EXPECT_TRUE(engine.IsApplicationPaused());
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // still paused: no second notice
    // Focus returns in the same frame as the minimising, so either cause alone must be enough to
    // keep the game paused.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    engine.Frame(0.02);
    EXPECT_TRUE(engine.IsApplicationPaused()) << "minimised, even with focus";
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    engine.Frame(0.02);
    EXPECT_FALSE(engine.IsApplicationPaused());
    // Four window events yield two notices: the pause at the lost focus and the resume at the
    // restore.
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
}

TEST_F(Windows, ClosingTheWindowQuits) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    engine.Frame(0.02);
    EXPECT_TRUE(engine.IsQuitting());
}

TEST_F(Windows, WithoutACameraNothingIsDrawnAndThatIsSaidOnce) {
    LogCapture log;
    engine.Frame(0.02);
    engine.Frame(0.02);
    // Two frames without a camera, one message: the warning must not repeat with every frame.
    EXPECT_EQ(log.Count("No enabled camera tagged MainCamera"), 1u);
    EXPECT_EQ(renderer->lastDrawCalls(), 0);
}

// The renderer releases its GPU objects while the context still exists, whichever
// of the two goes first.
TEST(WindowLifetime, TheRendererMayOutliveTheWindow) {
    // No fixture here, so the test registers the core types itself and decides the order of
    // destruction.
    RegisterCoreTypes();
    Engine engine(AssetsConfig());
    auto window = std::make_unique<Window>(engine, TestWindow(160, 90));
    auto renderer = std::make_unique<RenderSystem>(engine, window.get());
    // The window goes first although the renderer was built with a pointer to it. The renderer
    // must have let go of its GPU objects and of that pointer by now, or its own reset below would
    // touch a dead context.
    window.reset();
    EXPECT_EQ(Window::Get(), nullptr);
    renderer.reset();
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

class Keys : public GlFixture {
protected:
    // Queues a key press and runs the frame that handles it, so the effect can be checked as soon
    // as this returns.
    void Press(SDL_Keycode key, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window->sdl());
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        engine.Frame(0.02);
    }
};

TEST_F(Keys, AltEnterTogglesFullscreen) {
    EXPECT_FALSE(window->fullscreen());
    Press(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(window->fullscreen());
    Press(SDLK_RETURN, KMOD_NONE);
    EXPECT_TRUE(window->fullscreen()) << "Enter alone does not";
    // The right Alt key counts as well as the left, and the same shortcut leads back out of
    // fullscreen.
    Press(SDLK_RETURN, KMOD_RALT);
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(Keys, F12SavesAScreenshotIntoThePicturesFolder) {
    const auto folder = std::filesystem::path(DEADAXLE_BINARY_DIR) / "f12-pictures";
    // Clears pictures left by an earlier run, which would spoil the count of exactly one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    // On Linux desktops this file under XDG_CONFIG_HOME names the user's pictures folder. Pointing
    // it at the build directory keeps the test out of the real one.
    std::ofstream(folder / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << (folder / "shots").string() << "\"\n";
    EnvScope config("XDG_CONFIG_HOME", (folder / "config").c_str());
    Press(SDLK_F12, KMOD_NONE);
    // The test never creates this folder, so its presence shows that the key press did. Stopping
    // here also keeps directory_iterator from throwing on a missing path.
    ASSERT_TRUE(std::filesystem::exists(folder / "shots"));
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "shots"))
        if (entry.path().extension() == ".png" && entry.path().filename().string().starts_with("deadaxle-")) ++pictures;
    EXPECT_EQ(pictures, 1);
}

// Fullscreen opens at the display's size even where nothing resizes the window
// (no window manager), and leaving it gives back the windowed size.
class FullscreenWindow : public GlFixture {
protected:
    FullscreenWindow() : GlFixture(Fullscreen()) {}
    // Static because it supplies the base constructor's argument, at which point no part of the
    // object has been built.
    static WindowOptions Fullscreen() {
        // 640 by 360 is the size to return to when fullscreen ends, not the size the window opens
        // at.
        WindowOptions o = TestWindow(640, 360);
        o.fullscreen = true;
        return o;
    }
};

TEST_F(FullscreenWindow, OpensAtTheDisplaySizeAndLeavesToTheWindowedSize) {
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(window->size(), Vec2(desktop.w, desktop.h));
    EXPECT_EQ(window->drawableSize(), Vec2(desktop.w, desktop.h));
    window->SetFullscreen(false);
    // A frame follows each switch so that the size change has been handled before size() is read.
    engine.Frame(0.02);
    EXPECT_EQ(window->size(), Vec2(640, 360));
    window->SetFullscreen(true);
    engine.Frame(0.02);
    EXPECT_EQ(window->size(), Vec2(desktop.w, desktop.h));
}

}  // namespace
}  // namespace rt::test
