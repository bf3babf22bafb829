/*
 * Runs an SDL window and its OpenGL context as an engine system: the constructor acquires SDL
 * video, window, context and GL functions in that order, and the destructor releases them in
 * reverse. PollInput applies each event to the window's own state before listeners see it, Render
 * runs the overlays and takes any due screenshot before the swap, and EndFrame waits for the
 * frame's deadline. Listeners, overlays and close listeners share one id counter, and callbacks
 * run from local copies so that they may change the lists. frameStart carries the pacing from one
 * frame to the next.
 */
#include "platform/runtime/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Folders.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/Gl.h"
#include "platform/runtime/render/Screenshot.h"

namespace rt {
namespace {

// Set at the very end of the constructor, so Get() stays null when opening throws.
Window* current = nullptr;

void* LookUp(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

// Each failure undoes the steps already taken before throwing, because the destructor does not run
// for an object whose constructor throws.
Window::Window(Engine& engine, WindowOptions opts) : engine(engine), options(std::move(opts)) {
    // What SDL, the GL driver and X say while the window opens goes to the log.
    std::optional<log::LibraryOutput> quiet(std::in_place, "SDL");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("Cannot start SDL video: ") + SDL_GetError());

    // OpenGL 3.3 core on the desktop; OpenGL ES 3.0 (WebGL 2) in the browser.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gl::kGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own target

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A requested size of 0 or 10 opens as 64. The result is remembered before fullscreen replaces
    // width and height, so that a game started in fullscreen still has a windowed size to return
    // to.
    int width = std::max(options.width, 64), height = std::max(options.height, 64);
    windowedWidth = width;
    windowedHeight = height;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Open at the display's size: without a window manager that resizes it (a
        // bare X server, a kiosk) the window would keep its windowed size and the
        // game would draw into one corner of the screen.
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            width = desktop.w;
            height = desktop.h;
        }
    }
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        // The message is copied first, since the SDL calls that clean up may replace the error
        // text.
        const std::string message = std::string("Cannot open the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(message);
    }
    context = SDL_GL_CreateContext(window);
    std::string error;
    if (!context) {
        error = std::string(gl::kGlEs ? "Cannot create an OpenGL ES 3.0 context: " : "Cannot create an OpenGL 3.3 core context: ") +
                SDL_GetError();
    } else if (!gl::Load(&LookUp, error)) {
        // The prefix keeps the string non-empty even if the loader gave no text; the check below
        // takes an empty string for success.
        error = "Cannot load OpenGL: " + error;
    }
    if (!error.empty()) {
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(error);
    }

    if (options.vsync) {
        // Adaptive vsync where the driver has it, plain vsync otherwise.
        vsyncActive = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    quiet.reset();
    const Vec2 opened = drawableSize();
    log::Info("Window {}x{} on {} ({}, {})", int(opened.x), int(opened.y), SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)),
              reinterpret_cast<const char*>(gl::GetString(GL_VERSION)));

    // Code that asks for headless now acts for real: OpenURL starts the link handler instead of
    // only logging.
    engine.application().headless = false;
    UpdateOrientation();
    // The first EndFrame measures from here, so the time spent opening does not count against the
    // first frame.
    frameStart = SDL_GetPerformanceCounter();
    current = this;
}

Window::~Window() {
    // Moved out of the member, so a close listener that removes itself edits the emptied member
    // list and not the one being walked. One added meanwhile is not called.
    auto closing = std::move(closeListeners);
    for (auto& [id, beforeClose] : closing) beforeClose();
    if (current == this) current = nullptr;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* Window::Get() { return current; }

int Window::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    const int id = nextId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {float(w), float(h)};
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {float(w), float(h)};
}

int Window::AddOverlay(int order, std::function<void()> draw) {
    const int id = nextId++;
    // upper_bound finds the first overlay with a greater order. With orders 0, 100 and 200
    // present, another 100 lands after the existing 100 and before the 200.
    auto at = std::upper_bound(overlays.begin(), overlays.end(), order,
                               [](int o, const Overlay& ov) { return o < ov.order; });
    overlays.insert(at, Overlay{order, id, std::move(draw)});
    return id;
}

void Window::RemoveOverlay(int id) {
    std::erase_if(overlays, [id](const Overlay& o) { return o.id == id; });
}

int Window::AddCloseListener(std::function<void()> beforeClose) {
    const int id = nextId++;
    closeListeners.emplace_back(id, std::move(beforeClose));
    return id;
}

void Window::RemoveCloseListener(int id) {
    std::erase_if(closeListeners, [id](const auto& l) { return l.first == id; });
}

// The bits of SDL_WINDOW_FULLSCREEN_DESKTOP include SDL_WINDOW_FULLSCREEN, so this test covers the
// desktop mode used here.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) {
    // Without this, entering fullscreen twice would overwrite the saved windowed size with the
    // desktop's.
    if (on == fullscreen()) return;
    if (on) {
        // Kept for the way back, and the display's size set first for the same
        // reason as at opening.
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        SDL_DisplayMode desktop{};
        // SDL returns a negative index on failure; the first display stands in then.
        if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &desktop) == 0)
            SDL_SetWindowSize(window, desktop.w, desktop.h);
    }
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::Warning("Cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    if (!on && windowedWidth > 0) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    UpdateOrientation();
}

// A non-empty path is the request itself, so a second request before the next drawn frame replaces
// the first.
void Window::RequestScreenshot(std::filesystem::path file) { pendingShot = std::move(file); }

void Window::ScreenshotAfterFrames(std::filesystem::path file, int frames) {
    framesShot = std::move(file);
    // 0 or less counts as 1: the next Render saves the picture and quits.
    framesLeft = std::max(frames, 1);
    captureFailed = false;
}

// --- events

void Window::Dispatch(const SDL_Event& event) {
    // A listener may add or remove listeners: call the ones present now, skipping
    // any removed meanwhile.
    std::vector<int> ids;
    // With listeners 1, 2 and 3, if 1 removes 2 and adds 4, this event still reaches 3, skips 2,
    // and 4 waits for the next event.
    ids.reserve(listeners.size());
    for (const auto& l : listeners) ids.push_back(l.first);
    for (int id : ids) {
        auto it = std::find_if(listeners.begin(), listeners.end(), [id](const auto& l) { return l.first == id; });
        if (it == listeners.end()) continue;
        auto listener = it->second;  // the entry may move while it runs
        engine.Guard(nullptr, "event listener", [&] { listener(event); });
    }
}

void Window::HandleWindowEvent(const SDL_Event& e) {
    if (e.window.windowID != SDL_GetWindowID(window)) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: isMinimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: isMinimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: hasFocus = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: hasFocus = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateOrientation(); break;
        case SDL_WINDOWEVENT_CLOSE: engine.Quit(); break;
        default: break;
    }
    // Losing focus and then minimising gives a single pause, and the resume comes only when the
    // window is both restored and focused.
    const bool shouldPause = isMinimised || !hasFocus;
    if (shouldPause != paused) {
        paused = shouldPause;
        engine.SetApplicationPaused(paused);
    }
}

void Window::UpdateOrientation() {
    if (!options.trackOrientation) return;
    const Vec2 s = size();
    // A square window counts as landscape.
    engine.application().orientation = s.x >= s.y ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Window::PollInput() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine.Quit(); break;
            case SDL_WINDOWEVENT: HandleWindowEvent(e); break;
            case SDL_KEYDOWN:
                // This leaves the switch, not the loop: repeats still reach the listeners below,
                // but a held Alt+Enter does not flip the mode over and over.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) SetFullscreen(!fullscreen());
                if (e.key.keysym.sym == SDLK_F12) {
                    char stamp[32];
                    const std::time_t now = std::time(nullptr);
                    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
                    RequestScreenshot(PicturesFolder() / (std::string("deadaxle-") + stamp + ".png"));
                }
                break;
            default: break;
        }
        Dispatch(e);
    }
}

// --- frames

ImageData Window::ReadPixels() const {
    // Call this before the swap: a double-buffered context reads the back buffer here, and its
    // contents are undefined once swapped.
    const Vec2 s = drawableSize();
    ImageData image;
    image.width = int(s.x);
    image.height = int(s.y);
    std::vector<uint8_t> rows(size_t(image.width) * size_t(image.height) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows are packed without padding, as the stride below assumes.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL reads bottom row first; pictures store the top row first.
    image.rgba.resize(rows.size());
    // At a height of 720, output row 0 comes from input row 719 and output row 719 from input row
    // 0.
    const size_t stride = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&rows[size_t(image.height - 1 - y) * stride], stride, &image.rgba[size_t(y) * stride]);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window is opaque
    return image;
}

// captureFailed holds the outcome of the latest save. Render saves a requested shot before the
// run's own, so the run's file decides what screenshotFailed() reports at the end.
void Window::SaveScreenshot(const std::filesystem::path& file) {
    std::string error;
    if (SavePng(file, ReadPixels(), error)) {
        log::Info("Screenshot saved to {}", file.string());
        captureFailed = false;
    } else {
        log::Error("Screenshot not saved: {}", error);
        captureFailed = true;
    }
}

void Window::Render() {
    // A requested screenshot waits until the window is visible again, while a screenshot run keeps
    // counting even when minimised so that it can end.
    if (isMinimised && framesLeft < 0) return;  // nothing to see; keep the GPU idle
    const Vec2 d = drawableSize();
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, int(d.x), int(d.y));
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);

    // Drawers may add or remove overlays: run the ones present now.
    std::vector<int> ids;
    for (const Overlay& o : overlays) ids.push_back(o.id);
    for (int id : ids) {
        auto it = std::find_if(overlays.begin(), overlays.end(), [id](const Overlay& o) { return o.id == id; });
        if (it == overlays.end()) continue;
        // Copied because a drawer that removes its own overlay would otherwise destroy the
        // function while it runs.
        auto draw = it->draw;
        engine.Guard(nullptr, "overlay", [&] { draw(); });
    }

    // Taken after the overlays, so the picture includes the interface.
    if (!pendingShot.empty()) {
        SaveScreenshot(pendingShot);
        pendingShot.clear();
    }
    // With framesLeft at 3, the count goes 2, 1, 0 and the third frame is saved. The first test
    // leaves the idle value -1 alone.
    if (framesLeft > 0 && --framesLeft == 0) {
        SaveScreenshot(framesShot);
        framesLeft = -1;
        engine.Quit();
    }
    SDL_GL_SwapWindow(window);
}

void Window::EndFrame() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    if (options.pacing) {
        // Without a target: the display's rate. With vsync the swap already waits for
        // it, so the cap sits a little above and only bites when a driver accepts
        // vsync but does not wait.
        const int target = engine.application().targetFrameRate;
        SDL_DisplayMode mode{};
        // SDL reports a refresh rate of 0 when it is unknown; 60 is assumed then.
        const int refresh = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        // On a 60 Hz display without a target, the cap is 66 with vsync and 60 without.
        double fps = target > 0 ? double(target) : (vsyncActive ? refresh * 1.1 : double(refresh));
        if (isMinimised) fps = std::min(fps, 30.0);  // swaps do not wait while minimised
        if (fps > 0) {
            const Uint64 period = Uint64(double(frequency) / fps);
            // Measured from the previous deadline, so small overruns do not add up: with a 16 ms
            // period, a frame ending 3 ms late leaves 13 ms for the next. More than a whole period
            // late, the count restarts from now.
            const Uint64 deadline = frameStart + period;
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < deadline) {
                const Uint64 ms = (deadline - now) * 1000 / frequency;
                // SDL_Delay may oversleep, so it stops a millisecond short and the loop below
                // spins to the deadline: with 10.7 ms left, it sleeps 9 and spins the rest.
                if (ms > 1) SDL_Delay(Uint32(ms - 1));
                while ((now = SDL_GetPerformanceCounter()) < deadline) {
                }
            }
            // Keep a steady cadence, but do not try to catch up after a stall.
            frameStart = now - deadline > period ? now : deadline;
            return;
        }
    }
    // Without pacing the start still moves on each frame, so it never holds a stale time.
    frameStart = SDL_GetPerformanceCounter();
}

}  // namespace rt
