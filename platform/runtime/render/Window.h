// The game's window: an SDL2 window with an OpenGL 3.3 core context. It is the only
// caller of SDL_PollEvent and forwards every event to its listeners (input and
// interface listen); it turns window events into the engine's pause, resume and
// quit; it presents each frame (the 3D scene and the overlays, in order), saves
// screenshots, and paces frames to the target frame rate.
//
// Headless runs create no window: Window::Get() is null and nothing is drawn.
//
// Frame: PollInput (events) ... Render (overlays in order, screenshot, swap) ...
// EndFrame (pacing). The 3D scene is itself the overlay of order 0; the interface
// draws at 100 and the developer overlay at 200.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Math.h"
#include "platform/runtime/render/TextureData.h"

struct SDL_Window;
union SDL_Event;

namespace rt {

struct WindowOptions {
    std::string title = "Dead Axle";
    int width = 1280;   // logical size of a windowed window (--window-size)
    int height = 720;
    bool fullscreen = false;  // desktop-sized borderless fullscreen
    bool vsync = true;
    // Sleep to the application facts' targetFrameRate (without one: the display's rate).
    // Off for screenshot runs, which go as fast as they can.
    bool pacing = true;
    // The screen orientation follows the window's shape (landscape when wider than
    // tall). Off when the orientation is fixed from the command line.
    bool trackOrientation = true;
};

class Window : public EngineSystem {
public:
    // Opens the window and its context and loads OpenGL. Throws std::runtime_error
    // with SDL's or OpenGL's message when that is not possible.
    Window(Engine& engine, WindowOptions options = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The open window, or null (headless, or before it opens).
    static Window* Get();

    SDL_Window* sdl() const { return window; }

    // Every SDL event goes to every listener, in the order they were added. Listeners
    // may add or remove listeners while being called.
    int AddEventListener(std::function<void(const SDL_Event&)> listener);
    void RemoveEventListener(int id);

    Vec2 size() const;          // logical size, in the units of mouse events
    Vec2 drawableSize() const;  // pixels of the framebuffer (larger on high-DPI screens)

    // Drawers that run each frame after the 3D scene and before the buffer swap, in
    // increasing order (equal orders in the order added).
    int AddOverlay(int order, std::function<void()> draw);
    void RemoveOverlay(int id);

    // Called before the window's OpenGL context goes, while it is still current, so
    // that owners of GL objects can release them.
    int AddCloseListener(std::function<void()> beforeClose);
    void RemoveCloseListener(int id);

    bool fullscreen() const;
    void SetFullscreen(bool on);  // Alt+Enter toggles it
    bool minimised() const { return isMinimised; }

    // Saves the next presented frame as a PNG. F12 saves one into the player's
    // pictures folder with a time stamp.
    void RequestScreenshot(std::filesystem::path file);
    // Screenshot runs: presents `frames` frames, saves the last to `file`, then asks
    // the engine to quit. screenshotFailed() tells whether the file was written.
    void ScreenshotAfterFrames(std::filesystem::path file, int frames);
    bool screenshotFailed() const { return captureFailed; }
    // The framebuffer as it is now (RGBA, top row first).
    ImageData ReadPixels() const;

    void PollInput() override;
    void Render() override;
    void EndFrame() override;

private:
    struct Overlay {
        int order;
        int id;
        std::function<void()> draw;
    };
    void Dispatch(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void UpdateOrientation();
    void SaveScreenshot(const std::filesystem::path& file);

    Engine& engine;
    WindowOptions options;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool vsyncActive = false;
    bool isMinimised = false;
    bool hasFocus = true;
    bool paused = false;
    int windowedWidth = 0, windowedHeight = 0;  // the size to return to from fullscreen

    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners;
    std::vector<Overlay> overlays;
    std::vector<std::pair<int, std::function<void()>>> closeListeners;
    int nextId = 1;

    std::filesystem::path pendingShot;
    std::filesystem::path framesShot;
    int framesLeft = -1;  // frames until the screenshot run ends; -1: none
    bool captureFailed = false;
    unsigned long long frameStart = 0;  // performance counter at the last frame's end
};

}  // namespace rt
