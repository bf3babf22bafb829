// Application services: the open-link rule, the data folder, orientation and
// pause/resume from window events.
#include "platform/runtime/services/AppServices.h"

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/DataFolder.h"

namespace rt {
namespace {

TEST(OpenURL, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/garage?vehicle=3#top", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://example.com:8443/a%20b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"ftp://example.com/", false},
        {"-http://example.com", false},
        {"--help", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/<script>", false},
        {"https://example.com/\nsecond line", false},
        {"https://", false},
        {"http:/example.com", false},
        {"", false},
    };
    Application::SetHeadless(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        EXPECT_EQ(IsOpenableURL(c.url), c.opened);
        EXPECT_EQ(OpenURL(c.url), c.opened);
        EXPECT_EQ(log.Contains(std::string("Opening link: ") + c.url), c.opened);
        if (!c.opened) {
            EXPECT_EQ(log.Count("Opening link"), 0u);
        }
    }
}

// Sets an environment variable for the scope and puts the old value back.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvScope() {
        if (saved) setenv(name, saved->c_str(), 1);
        else unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST(DataFolder, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/p", "/data/deadaxle"},
        {"", "/home/p", "/home/p/.local/share/deadaxle"},
        {"relative/path", "/home/p", "/home/p/.local/share/deadaxle"},
        {nullptr, "/home/p", "/home/p/.local/share/deadaxle"},
    };
    for (const auto& c : cases) {
        EnvScope xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder(), c.folder);
    }
    EnvScope xdg("XDG_DATA_HOME", "/data");
    Application::SetDataPath("/given");
    EXPECT_EQ(CurrentDataFolder(), "/given");
    Application::SetDataPath({});
    EXPECT_EQ(CurrentDataFolder(), "/data/deadaxle");
}

TEST(Orientation, NamesAndWindowShapes) {
    for (auto o : {ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeLeft,
                   ScreenOrientation::LandscapeRight, ScreenOrientation::AutoRotation, ScreenOrientation::Unknown})
        EXPECT_EQ(ParseOrientation(OrientationName(o)), o);
    EXPECT_EQ(ParseOrientation("sideways"), std::nullopt);
    EXPECT_EQ(OrientationFromSize(1280, 720), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(OrientationFromSize(720, 1280), ScreenOrientation::Portrait);
    EXPECT_EQ(OrientationFromSize(0, 0), ScreenOrientation::Unknown);
}

class PauseRecorder : public Behaviour {
    RT_TYPE(PauseRecorder, Behaviour)
public:
    std::vector<bool> calls;

protected:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};
RT_REFLECT(PauseRecorder) {}

SDL_Event WindowEvent(Uint8 kind, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

TEST(WindowEvents, PauseResumeAndOrientation) {
    Engine engine;
    auto* recorder = engine.CreateObject("Recorder")->AddComponent<PauseRecorder>();
    // Paused while unfocused or minimised; resumed when both are back.
    for (Uint8 kind : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED,
                       SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED})
        HandleWindowEvent(WindowEvent(kind));
    EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(engine.IsApplicationPaused());

    HandleWindowEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 900));
    EXPECT_EQ(Application::orientation(), ScreenOrientation::Portrait);
    FixOrientation(ScreenOrientation::LandscapeRight);
    HandleWindowEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 900));
    EXPECT_EQ(Application::orientation(), ScreenOrientation::LandscapeRight);
    FixOrientation(std::nullopt);
    HandleWindowEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1200, 700));
    EXPECT_EQ(Application::orientation(), ScreenOrientation::LandscapeLeft);
}

}  // namespace
}  // namespace rt
