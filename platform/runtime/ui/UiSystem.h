// The interface backend: lays out every enabled canvas, finds what a pointer hits,
// turns pointer, touch, keyboard and controller input into clicks, drags and
// navigation, and draws the canvases with Dear ImGui's draw lists and fonts.
// Without a window it works on a screen size set by hand (headless runs, tests).
//
// [SECTION] Layout: what is where on the screen
// [SECTION] Hits and pointer input
// [SECTION] Keyboard and controller navigation
// [SECTION] Focus: panels and popups
// [SECTION] Drawing and the window
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/ui/Layout.h"
#include "platform/runtime/ui/Selectable.h"

union SDL_Event;

namespace rt {

class Canvas;
class Graphic;
class PanelSelection;
class Selectable;
class Slider;

namespace ui {
class Renderer;

// One object of an enabled canvas, laid out, in drawing order.
struct Node {
    GameObject* object = nullptr;
    Rect screen;            // pixels, top-left origin
    float unitScale = 1;    // pixels per canvas unit here
    float alpha = 1;        // product of the canvas groups above
    bool interactable = true;
    bool blocksRaycasts = true;
    const Canvas* canvas = nullptr;
};
}  // namespace ui

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    // ---- [SECTION] Layout
    // Without a window: the screen size in pixels (default 1920 x 1080).
    void SetScreenSize(Vec2 pixels) { manualScreen = pixels; }
    Vec2 screenSize() const;
    // How a world point reaches the screen for world-space canvases: pixels from the
    // top-left and, in z, the distance in front of the camera; nothing when the
    // point cannot be seen. Without it world-space canvases are not shown.
    using WorldToScreen = std::function<std::optional<Vec3>(Vec3)>;
    void SetWorldToScreen(WorldToScreen fn) { worldToScreen = std::move(fn); }
    bool showsWorldCanvases() const { return bool(worldToScreen); }
    // The scale from canvas units to pixels of a screen-space canvas: from its
    // reference resolution for the orientation, raised until its smallest text is
    // minimumTextSize pixels tall.
    float ScaleFactorOf(const Canvas& canvas) const;
    // True while the screen orientation is a portrait one: screen canvases use
    // their portrait reference and PortraitRect placements.
    bool portraitLayout() const;
    // Every object of every enabled canvas that is active, laid out, in drawing order
    // (world-space canvases far to near, then screen canvases by sorting order).
    std::vector<ui::Node> Layout() const;
    // The object's rect on the screen; nothing when it is not shown under a canvas.
    std::optional<ui::Rect> ScreenRect(const GameObject& object) const;

    // ---- [SECTION] Hits and pointer input
    // The topmost graphic that takes hits at this point, or null.
    Graphic* Raycast(Vec2 screenPoint) const;
    // The control a press at this point reaches (the hit graphic's nearest control
    // above it), interactable or not; null when the hit is not on a control.
    Selectable* ControlAt(Vec2 screenPoint) const;
    void PointerDown(Vec2 screenPoint, int pointer = 0);
    void PointerMove(Vec2 screenPoint, int pointer = 0);
    // True when the release completed a click of an interactable button.
    bool PointerUp(Vec2 screenPoint, int pointer = 0);
    static constexpr int kMousePointer = 0;
    static constexpr int kScriptPointer = -1;  // ClickAt and Click
    // Touches use 1 and up.
    // A press and release at one point; true when a button ran its click.
    bool ClickAt(Vec2 screenPoint);
    // Clicks the centre of an object's rect the way a player would: covered or
    // non-interactable controls do not react. False when nothing was clicked.
    bool Click(const GameObject& object);
    // True while a pointer is over a control or a blocking graphic (game input may skip it).
    bool IsPointerOverInterface(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }
    // True while a pointer that went down on this control is still down, wherever it
    // has moved since (on-screen driving controls hold as long as the finger stays).
    bool IsHeld(const Selectable& control) const;
    // Whether on-screen touch controls are wanted: the latest press came from a
    // finger (a key, mouse button or controller button since clears it), or the
    // player asked for them always.
    bool TouchControlsWanted() const { return touchControlsForced || lastPressWasTouch; }
    void ForceTouchControls(bool on) { touchControlsForced = on; }

    // ---- [SECTION] Keyboard and controller navigation
    enum class Direction { Up, Down, Left, Right };
    // Moves the selection to the nearest reachable control that way, preferring
    // controls in line with the selected one over nearer ones off to the side. With
    // nothing reachable selected, the first move selects the open panel's default
    // (or the reachable control nearest where the selection was, else nearest the
    // top-left); the first move after a pointer press shows the pressed control as
    // selected. A selected horizontal slider takes left and right as steps of its value.
    void Navigate(Direction direction);
    // Presses the selected button when a player can reach it.
    void Submit();
    void Select(Selectable* control);
    Selectable* selected() const;
    // True while keys or the controller drive the selection (its outline is drawn):
    // the direction keys navigate instead of driving.
    bool keyboardFocus() const { return showSelection; }

    // ---- [SECTION] Focus: panels and popups
    // A control a player can reach now: shown and interactable, inside the topmost
    // open modal panel (when there is one), and not covered by another graphic at
    // its centre (a popup's dimmed backdrop, the splash, the loading screen).
    bool IsReachable(const Selectable& control) const;
    // A keyboard or controller shortcut of a control: true at most once per frame for
    // each input name, and only for a shown control that no open popup shuts out, so
    // that one Esc closes one panel and keys do not act behind a popup.
    bool TakeShortcut(const Selectable& control, const std::string& input);
    // PanelSelection's: a panel shown takes the selection, a panel hidden gives it back.
    void OpenPanel(PanelSelection& panel);
    void ClosePanel(PanelSelection& panel);

    // ---- What a player did to the interface, for recording and replaying
    // One step of a player's interface input, as HandleEvent makes it of SDL events
    // (and a replay hands it back to ApplyPlayerInput): a pointer down, move or up, a move of
    // the selection, a press of the selected control, or letting go of the selection.
    struct PlayerInput {
        enum class Kind { PointerDown, PointerMove, PointerUp, Navigate, Submit, Deselect };
        Kind kind = Kind::PointerDown;
        int pointer = kMousePointer;
        Vec2 at{0};  // pixels
        Direction direction = Direction::Down;
    };
    // What follows from one of those steps, for the observer: the path of the
    // control a pointer step landed on (empty when none; taken before the step, which
    // may destroy it) and whether a button ran its click.
    struct PlayerInputResult {
        std::string control;
        bool clicked = false;
    };
    void ApplyPlayerInput(const PlayerInput& input);
    // Told of every step applied (one observer: the recorder); null removes it.
    using PlayerInputObserver = std::function<void(const PlayerInput&, const PlayerInputResult&)>;
    void SetPlayerInputObserver(PlayerInputObserver fn) { observer = std::move(fn); }

    // ---- [SECTION] Drawing and the window
    // SDL input as the window forwards it (mouse, touch, keys, controller buttons).
    void HandleEvent(const SDL_Event& event);
    // Draws every canvas into the current OpenGL context, which shows the screen
    // size; fbScale is drawable pixels per screen pixel.
    void Draw(Vec2 framebufferScale = {1, 1});
    // The state tint a control gives its target graphic now.
    Color TintOf(const Selectable& control) const;
    SelectionState StateOf(const Selectable& control) const;
    // With a window: where the screen size comes from (its logical size), instead
    // of the size set by hand.
    void SetWindowSizeSource(std::function<Vec2()> fn) { windowSize = std::move(fn); }

    // Releases the OpenGL objects of the drawing while the context is still current.
    void ReleaseGraphics();

    void PollInput() override;
    // A selection made by keys that has gone (its control hidden or made inert)
    // moves to the open panel's default, or the reachable control nearest it.
    void EndFrame() override;

private:
    void LayoutCanvas(Canvas& canvas, std::vector<ui::Node>& out) const;
    Selectable* SelectableOf(Graphic* g) const;
    void DragSlider(Slider& slider, Vec2 screenPoint);
    bool NavigateSlider(Direction direction);
    // The topmost open modal panel, or null.
    const PanelSelection* TopModal() const;
    bool InsideTopModal(const Selectable& control) const;
    // Where focus goes when the selection is lost: the topmost open panel's default,
    // else the reachable control nearest `near`; null when nothing is reachable.
    Selectable* FallbackSelection(std::optional<Vec2> near) const;
    struct Reachable {
        Selectable* control;
        ui::Rect screen;
    };
    std::vector<Reachable> ReachableControls() const;

    struct OpenPanelEntry {
        Ref<PanelSelection> panel;
        Ref<Selectable> returnTo;  // the selection when it opened
    };
    std::vector<OpenPanelEntry> openPanels;  // in the order they opened; popups stay on top
    std::optional<Vec2> selectionAt;         // the centre of the selection when last seen
    std::map<std::string, long long> shortcutTaken;  // input name -> frame it acted in
    long long frame = 0;

    Engine& engine;
    Vec2 manualScreen{1920, 1080};
    WorldToScreen worldToScreen;
    std::function<Vec2()> windowSize;
    std::map<int, Ref<Selectable>> pressed;  // per pointer
    std::map<int, Vec2> pointerAt;
    Ref<Selectable> hoverControl;
    Ref<Selectable> selection;
    bool showSelection = false;  // selection made by keys or controller: draw its outline
    bool lastPressWasTouch = false;
    bool touchControlsForced = false;
    std::unique_ptr<ui::Renderer> renderer;
    std::function<void()> detachWindow;  // set once hooked into the window
    PlayerInputObserver observer;
    friend class ui::Renderer;
};

// Registers the interface's component classes for scene files.
void RegisterUiTypes();

}  // namespace rt
