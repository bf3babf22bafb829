// The developer overlay (F1, or --overlay): the live scene hierarchy with each
// component's reflected fields (basic kinds editable) and a call button for each of
// its reflected methods (maintenance operations such as erasing the store), the frame time graph, the
// backends' counters, the tail of the log, and the persistent store's keys. Drawn
// with its own Dear ImGui context over the interface.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Reflection.h"

struct ImGuiContext;
struct SDL_Window;
union SDL_Event;

namespace rt {

class DevOverlay : public EngineSystem {
public:
    static constexpr size_t kLogLines = 400;
    static constexpr size_t kFrameSamples = 240;

    explicit DevOverlay(Engine& engine);
    ~DevOverlay() override;


    bool visible() const { return shown; }
    void SetVisible(bool on) { shown = on; }
    void Toggle() { shown = !shown; }

    // F1 toggles; while shown, mouse and keys go to the overlay's windows.
    void HandleEvent(const SDL_Event& event);
    // The overlay takes this event (the interface and the game should skip it).
    bool Captures(const SDL_Event& event) const;
    // Draws into the current OpenGL context of `window` when shown.
    void Draw(SDL_Window* window);
    // Releases the OpenGL objects while the context is still current.
    void ReleaseGraphics();

    // Sets a reflected field from JSON the way the editor does; false (and the field
    // unchanged) when the value does not fit.
    static bool EditField(Reflected& owner, const FieldInfo& field, const Json& value);
    // Calls a reflected method the way the inspector's call buttons do, with the
    // argument typed as text (none, a whole number, a number or a text); false
    // (and nothing called) when the text does not fit or the method takes an object.
    bool CallMethod(Reflected& owner, const MethodInfo& method, const std::string& argument);
    const std::deque<LogLine>& logTail() const { return tail; }

    // Pages added by other parts of the program (the ads SDK's inspector): a tab
    // with a title, showing the lines `lines` gives at each frame.
    void AddPage(std::string title, std::function<std::vector<std::string>()> lines);
    void RemovePage(const std::string& title);
    // Shows the overlay on that page.
    void OpenPage(const std::string& title);
    std::vector<std::string> PageLines(const std::string& title) const;  // empty when there is no such page
    const std::vector<float>& frameTimes() const { return frames; }

    void PollInput() override;
    void EndFrame() override;

private:
    Engine& engine;
    bool Init(SDL_Window* window);
    // The window's parts: the frame times above the tabs, then one per tab.
    void DrawFrameTimes();
    void DrawStatistics();
    void DrawLog();
    void DrawStore();
    void DrawPages();
    void DrawHierarchy();
    void DrawNode(GameObject& object);
    void DrawInspector();
    void DrawField(Reflected& owner, const FieldInfo& field);
    void DrawMethods(Component& component);

    bool shown = false;
    std::function<void()> detachWindow;  // set once hooked into the window
    ImGuiContext* context = nullptr;
    SDL_Window* initialisedFor = nullptr;
    Ref<GameObject> inspected;
    std::map<std::string, std::string> methodArguments;  // typed in the inspector, by component and method
    LogCapture capture;
    std::deque<LogLine> tail;
    std::vector<float> frames;
    struct Page {
        std::string title;
        std::function<std::vector<std::string>()> lines;
    };
    std::vector<Page> pages;
    std::string pageToSelect;  // selected at the next draw
};

}  // namespace rt
