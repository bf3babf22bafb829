/*
 * Turns the scene's canvases into one flat list of screen rectangles, ordered back to front, and
 * answers hits, presses, navigation, popup focus and control tints from it. The list is not kept:
 * Layout() walks the scene again for each question, so an answer fits the scene at the moment of
 * the call, at the cost of a full walk. Player input enters through ApplyPlayerInput, which
 * changes the shared selection, pressed and hoverControl; StateOf reads these back to pick a tint.
 * openPanels works as a stack, searched from its end, and its topmost active modal panel limits
 * which controls can be reached. EndFrame advances the frame counter that TakeShortcut compares
 * against and replaces a shown selection that is no longer usable.
 */
#include "platform/runtime/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/CanvasGroup.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/PanelSelection.h"
#include "platform/runtime/ui/PortraitRect.h"
#include "platform/runtime/ui/SlotStack.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiRenderer.h"
#include "platform/runtime/ui/UiWindowGlue.h"

namespace rt {

UiSystem::UiSystem(Engine& engine) : engine(engine) {}

// detachWindow stays empty until PollInput has attached to a window, hence the test. The
// attachment was given a reference to this object, so it has to be undone before the object goes.
UiSystem::~UiSystem() {
    if (detachWindow) detachWindow();
}

// ---------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------

Vec2 UiSystem::screenSize() const { return windowSize ? windowSize() : manualScreen; }

// Follows the application's orientation setting, not the shape of the window: a tall window set to
// landscape still gets the landscape layout.
bool UiSystem::portraitLayout() const {
    const ScreenOrientation o = engine.application().orientation;
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

// Screen pixels per canvas unit. World canvases and those that do not scale with the screen use 1,
// and the minimum text size has no effect on them.
float UiSystem::ScaleFactorOf(const Canvas& canvas) const {
    if (canvas.renderMode == CanvasRenderMode::WorldSpace || !canvas.scaleWithScreenSize) return 1;
    // A portrait reference counts only if both its sides are positive; otherwise the landscape one
    // is turned on its side, so 1920 x 1080 becomes 1080 x 1920.
    Vec2 reference = canvas.referenceResolution;
    if (portraitLayout())
        reference = canvas.portraitReferenceResolution.x > 0 && canvas.portraitReferenceResolution.y > 0
                        ? canvas.portraitReferenceResolution
                        : Vec2(reference.y, reference.x);
    const float scale = ui::ScaleFactor(screenSize(), reference, canvas.matchWidthOrHeight);
    // Raises the scale until the canvas's smallest font reaches minimumTextSize. With a minimum of
    // 12 and a smallest font of 20 the floor is 0.6, so a computed 0.4 becomes 0.6 while 0.8
    // stays. A zero on either side switches the floor off and avoids the division.
    const float smallest = canvas.minimumTextSize > 0 ? canvas.SmallestFontSize() : 0;
    return smallest > 0 ? std::max(scale, canvas.minimumTextSize / smallest) : scale;
}

namespace {

// What a node inherits from the canvas groups on and above it. It is handed down by value, so one
// branch of the tree cannot affect its siblings.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
};

GroupState Apply(GroupState s, const GameObject& o) {
    for (CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Must come before this group's own values are applied, as it discards all that has been
        // gathered so far.
        if (g->ignoreParentGroups) s = GroupState{};
        s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        s.interactable = s.interactable && g->interactable;
        s.blocks = s.blocks && g->blocksRaycasts;
    }
    return s;
}

// Places a canvas-unit rect on the screen: a fixed scale for screen canvases, a
// projection of the rect's corners for world canvases.
struct Mapping {
    bool world = false;
    float scale = 1;
    float screenHeight = 0;
    // Set together with project for world canvases only; both stay null for screen canvases, where
    // Map returns before using them.
    const Transform* canvasTf = nullptr;
    const UiSystem::WorldToScreen* project = nullptr;

    // Returns the screen rect and the pixels per canvas unit at that place. For a world canvas the
    // rect is the upright box around the four projected corners, so a tilted panel gets a box
    // larger than its outline.
    std::optional<std::pair<ui::Rect, float>> Map(const ui::Rect& r) const {
        if (!world) return std::make_pair(ui::CanvasToScreen(r, scale, screenHeight), scale);
        // Starts inside out, with the largest minimum and the lowest maximum, so that the first
        // corner replaces both.
        ui::Rect out{Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
        const Vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
        for (const Vec2& c : corners) {
            const auto p = (*project)(canvasTf->TransformPoint(Vec3(c.x, c.y, 0)));
            // One corner that is behind the camera or has no projection rejects the whole rect,
            // since a box built from the remaining corners would be wrong.
            if (!p || p->z <= 0) return std::nullopt;
            out.min = glm::min(out.min, Vec2(p->x, p->y));
            out.max = glm::max(out.max, Vec2(p->x, p->y));
        }
        // A rect 100 units high that covers 40 pixels gives 0.4; one without height gives 0
        // instead of dividing by zero.
        const float h = r.size().y > 0 ? out.size().y / r.size().y : 0;
        return std::make_pair(out, h);
    }
};

}  // namespace

// Appends the canvas's nodes to `out` without clearing it, so the order of calls is the drawing
// order between canvases. A world canvas adds nothing while there is no worldToScreen.
void UiSystem::LayoutCanvas(Canvas& canvas, std::vector<ui::Node>& out) const {
    Mapping map;
    ui::Rect root;
    GameObject& top = canvas.gameObject();
    if (canvas.renderMode == CanvasRenderMode::WorldSpace) {
        if (!worldToScreen) return;
        map.world = true;
        map.canvasTf = &top.transform();
        map.project = &worldToScreen;
        // A world canvas is its own rect, around the object's position.
        if (auto* rt = top.GetComponent<RectTransform>()) root = {-rt->sizeDelta * rt->pivot, rt->sizeDelta * (Vec2(1) - rt->pivot)};
        else root = {{-50, -50}, {50, 50}};
    } else {
        map.scale = ScaleFactorOf(canvas);
        map.screenHeight = screenSize().y;
        // The root is the screen measured in canvas units: 1920 x 1080 at scale 2 is 960 x 540.
        // The lower bound keeps a scale of zero from dividing.
        root = {{0, 0}, screenSize() / std::max(map.scale, 1e-6f)};
    }

    // Depth first, parents before children: later nodes are drawn on top.
    struct Walker {
        const Mapping& map;
        const Canvas& canvas;
        std::vector<ui::Node>& out;
        // Portrait placements apply to screen canvases only; a world canvas keeps one layout
        // whatever the orientation.
        bool portrait;
        // An inactive object hides its whole subtree. One without a RectTransform takes its
        // parent's rect unchanged, so plain grouping objects do not disturb the layout of their
        // children.
        void Visit(GameObject& o, const ui::Rect& parent, GroupState groups, bool isRoot) {
            if (!o.activeSelf()) return;
            ui::Rect r = parent;
            if (!isRoot)
                if (auto* rt = o.GetComponent<RectTransform>())
                    r = rt->Place(parent, portrait ? o.GetComponent<PortraitRect>() : nullptr);
            // Done before the children are visited, so that changes it makes to rects below the
            // slider count in this same pass.
            if (auto* s = o.GetComponent<Slider>()) s->UpdateVisuals();
            groups = Apply(groups, o);
            // An object that cannot be placed takes its children with it, even if some of them
            // would be in front of the camera.
            if (auto placed = map.Map(r)) {
                out.push_back({&o, placed->first, placed->second, groups.alpha, groups.interactable, groups.blocks, &canvas});
            } else {
                return;  // behind the camera
            }
            for (Transform* c : o.transform().children()) Visit(c->gameObject(), r, groups, false);
        }
    } walker{map, canvas, out, portraitLayout() && !map.world};
    walker.Visit(top, root, GroupState{}, true);
}

// The order of the result is a contract: drawing order runs forwards, while hit tests read it
// backwards to find what is on top.
std::vector<ui::Node> UiSystem::Layout() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::Enabled(engine))
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // World canvases first, far ones under near ones; then screen canvases by order.
    auto depth = [&](const Canvas* c) -> float {
        if (c->renderMode != CanvasRenderMode::WorldSpace || !worldToScreen) return 0;
        const auto p = worldToScreen(c->transform().position());
        return p ? p->z : 0;
    };
    // World canvases sort by falling depth, so one at depth 20 comes before, and thus under, one
    // at depth 5. Among screen canvases, sortingOrder 0 goes under 10 and equal orders fall back
    // to enableOrder. The sort is stable, so full ties keep the order in which Canvas::Enabled
    // gave them.
    std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) {
        const bool wa = a->renderMode == CanvasRenderMode::WorldSpace, wb = b->renderMode == CanvasRenderMode::WorldSpace;
        if (wa != wb) return wa;
        if (wa) return depth(a) > depth(b);
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder < b->enableOrder;
    });
    std::vector<ui::Node> out;
    for (Canvas* c : roots) LayoutCanvas(*c, out);
    return out;
}

// Empty when the object was not laid out, for instance because it or a parent is inactive or it
// lies behind the camera. Each call costs a full layout.
std::optional<ui::Rect> UiSystem::ScreenRect(const GameObject& object) const {
    for (const ui::Node& n : Layout())
        if (n.object == &object) return n.screen;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// [SECTION] Hits and pointer input
// ---------------------------------------------------------------------------

namespace {
// Declared ahead because Raycast uses it; the body is in the focus section below.
Graphic* HitIn(const std::vector<ui::Node>& nodes, Vec2 p);
}

Graphic* UiSystem::Raycast(Vec2 p) const { return HitIn(Layout(), p); }

// Climbs from the graphic that was hit, so a press on a button's label finds the button. It asks
// for an enabled control, not an interactable one: a disabled button still takes the hit instead
// of passing it to a control further up.
Selectable* UiSystem::SelectableOf(Graphic* g) const {
    if (!g) return nullptr;
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        for (Selectable* s : t->gameObject().GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
        // Tested after the canvas object's own controls, so a control on the root canvas itself is
        // still found.
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    }
    return nullptr;
}

Selectable* UiSystem::ControlAt(Vec2 p) const { return SelectableOf(Raycast(p)); }

// Sets the value from the pointer's place along the track. On a track from x 100 to 300 a pointer
// at 150 gives 0.25, or 0.75 if the slider is reversed.
void UiSystem::DragSlider(Slider& slider, Vec2 p) {
    // The track is the fill's parent (the fill area) when there is one.
    const GameObject* track = &slider.gameObject();
    if (RectTransform* fill = slider.fillRect.Get())
        if (Transform* parent = fill->transform().parent()) track = &parent->gameObject();
    const auto r = ScreenRect(*track);
    if (!r) return;
    float t;
    if (slider.horizontal()) t = r->size().x > 0 ? (p.x - r->min.x) / r->size().x : 0;
    else t = r->size().y > 0 ? (r->max.y - p.y) / r->size().y : 0;  // screen y grows downwards
    if (slider.reversed()) t = 1 - t;
    // A drag past either end stays at that end.
    slider.SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

// Presses take the selection without showing its outline; the outline belongs to keys and the
// controller.
void UiSystem::PointerDown(Vec2 p, int pointer) {
    // Script clicks leave the flag alone, so they do not change what the player last used.
    if (pointer != kScriptPointer) lastPressWasTouch = pointer != kMousePointer;
    pointerAt[pointer] = p;
    Selectable* s = ControlAt(p);
    // Stored even when nothing was hit: the entry is what marks this pointer as down for
    // PointerMove and PointerUp.
    pressed[pointer] = s;
    hoverControl = s;
    if (!s || !s->IsInteractable()) return;
    selection = s;
    showSelection = false;
    if (auto* slider = dynamic_cast<Slider*>(s)) DragSlider(*slider, p);
}

void UiSystem::PointerMove(Vec2 p, int pointer) {
    pointerAt[pointer] = p;
    hoverControl = ControlAt(p);
    auto it = pressed.find(pointer);
    // No entry means that the pointer is up, so the move only changes the highlight.
    if (it == pressed.end()) return;
    // The slider that was pressed keeps following, even when the pointer has left it or is over
    // another control.
    if (auto* slider = dynamic_cast<Slider*>(it->second.Get()); slider && slider->IsInteractable()) DragSlider(*slider, p);
}

// A click needs the press and the release on the same control. The result is true only if that
// control is a button and its Press() says so.
bool UiSystem::PointerUp(Vec2 p, int pointer) {
    pointerAt[pointer] = p;
    auto it = pressed.find(pointer);
    if (it == pressed.end()) return false;
    Selectable* down = it->second.Get();
    // Removed before Press() runs, so that IsHeld and StateOf already see this pointer as up while
    // the button acts.
    pressed.erase(it);
    if (!down || ControlAt(p) != down) return false;
    auto* button = dynamic_cast<Button*>(down);
    return button && button->Press();
}

// Has a pointer id of its own, so a press that the player is holding keeps its entry in `pressed`.
bool UiSystem::ClickAt(Vec2 p) {
    PointerDown(p, kScriptPointer);
    return PointerUp(p, kScriptPointer);
}

// Goes through the normal hit test at the object's centre: if a popup covers that point, the popup
// gets the click.
bool UiSystem::Click(const GameObject& object) {
    const auto r = ScreenRect(object);
    return r && ClickAt(r->center());
}

bool UiSystem::IsHeld(const Selectable& control) const {
    for (const auto& [id, down] : pressed)
        if (down.Get() == &control) return true;
    return false;
}


// ---------------------------------------------------------------------------
// [SECTION] Keyboard and controller navigation
// ---------------------------------------------------------------------------

Selectable* UiSystem::selected() const {
    Selectable* s = selection.Get();
    return s && s->isActiveAndEnabled() ? s : nullptr;
}

// Null clears the selection and hides the outline but keeps selectionAt, from which
// FallbackSelection later looks for the nearest control.
void UiSystem::Select(Selectable* control) {
    selection = control;
    showSelection = control != nullptr;
    if (control)
        if (const auto r = ScreenRect(control->gameObject())) selectionAt = r->center();
}

// True means that the slider used up the move. A horizontal slider takes left and right only, so
// up and down still leave it.
bool UiSystem::NavigateSlider(Direction d) {
    auto* slider = dynamic_cast<Slider*>(selected());
    if (!slider || !slider->IsInteractable()) return false;
    const bool along = slider->horizontal() ? (d == Direction::Left || d == Direction::Right)
                                            : (d == Direction::Up || d == Direction::Down);
    if (!along) return false;
    // A tenth of the range, so a slider from 0 to 50 moves by 5; whole-number sliders move by 1.
    float step = slider->wholeNumbers() ? 1.0f : (slider->maxValue() - slider->minValue()) * 0.1f;
    const bool towardsEnd = d == Direction::Right || d == Direction::Up;
    // Equal flags mean a step down: left on a normal slider (false, false) or right on a reversed
    // one (true, true).
    if (towardsEnd == slider->reversed()) step = -step;
    slider->SetValue(slider->value() + step);
    return true;
}

// Tries in order: show a hidden selection, move a slider, land on a default, and only then walk to
// a neighbour.
void UiSystem::Navigate(Direction d) {
    Selectable* current = selected();
    const bool reachable = current && IsReachable(*current);
    // After pointer use the first move shows the selection where it is.
    if (reachable && !showSelection) {
        Select(current);
        return;
    }
    if (reachable && NavigateSlider(d)) return;
    const std::vector<Reachable> all = ReachableControls();
    // Points into `all`, which must not change while `from` and `best` are in use.
    const Reachable* from = nullptr;
    for (const Reachable& c : all)
        if (c.control == current) from = &c;
    if (!from) {
        // Nothing reachable selected (none yet, or behind a popup that has opened):
        // the first move lands on the open panel's default.
        if (Selectable* s = FallbackSelection(selectionAt)) Select(s);
        return;
    }
    // Screen y grows downwards. Controls in line with the selected one (their rects
    // overlap across the move) come before nearer ones off to the side, so that a
    // row of two buttons is walked without a detour through the one below them.
    const bool horizontal = d == Direction::Left || d == Direction::Right;
    const Vec2 dir = d == Direction::Up ? Vec2(0, -1) : d == Direction::Down ? Vec2(0, 1) : d == Direction::Left ? Vec2(-1, 0) : Vec2(1, 0);
    const Vec2 origin = from->screen.center();
    const Reachable* best = nullptr;
    std::pair<bool, float> bestKey{true, 0};
    for (const Reachable& c : all) {
        if (c.control == from->control) continue;
        const Vec2 v = c.screen.center() - origin;
        const float along = glm::dot(dir, v);
        // Only controls whose centre lies strictly ahead qualify. With none there the selection
        // stays put; it does not wrap around.
        if (along <= 0) continue;
        const float across = std::abs(horizontal ? v.y : v.x);
        const bool inLine = horizontal ? c.screen.min.y < from->screen.max.y && from->screen.min.y < c.screen.max.y
                                       : c.screen.min.x < from->screen.max.x && from->screen.min.x < c.screen.max.x;
        const std::pair<bool, float> key{!inLine, along + 2 * across};
        if (!best || key < bestKey) {
            bestKey = key;
            best = &c;
        }
    }
    if (best) Select(best->control);
}

void UiSystem::Submit() {
    Selectable* s = selected();
    // Checked again at the moment of use, since a popup may have covered the control after it was
    // selected.
    if (!s || !IsReachable(*s)) return;
    if (auto* button = dynamic_cast<Button*>(s)) button->Press();
}

// ---------------------------------------------------------------------------
// [SECTION] Focus: panels and popups
// ---------------------------------------------------------------------------

namespace {
// The topmost graphic of `nodes` that takes hits at this point, or null.
Graphic* HitIn(const std::vector<ui::Node>& nodes, Vec2 p) {
    // Backwards, because later nodes are drawn on top. A node without a graphic that takes hits
    // lets the point through to what lies beneath.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->blocksRaycasts || !it->screen.Contains(p)) continue;
        for (Graphic* g : it->object->GetComponents<Graphic>())
            if (g->enabled() && g->raycastTarget) return g;
    }
    return nullptr;
}

bool Live(const Selectable* s) { return s && s->IsInteractable(); }
}  // namespace

// Panels that are not modal are passed over, so one opened after a popup does not lift the popup's
// hold on focus.
const PanelSelection* UiSystem::TopModal() const {
    for (auto it = openPanels.rbegin(); it != openPanels.rend(); ++it)
        if (const PanelSelection* p = it->panel.Get(); p && p->modal && p->isActiveAndEnabled()) return p;
    return nullptr;
}

// With no modal panel open, each control counts as inside.
bool UiSystem::InsideTopModal(const Selectable& control) const {
    const PanelSelection* top = TopModal();
    return !top || control.transform().IsChildOf(top->transform());
}

namespace {
// Whether something drawn after nodes[at] (above it) catches a pointer at its centre:
// a popup's backdrop, the splash, another panel. Its own children do not count.
bool Covered(const std::vector<ui::Node>& nodes, size_t at) {
    const Vec2 p = nodes[at].screen.center();
    const Transform& control = nodes[at].object->transform();
    // Runs from the last node down to at + 1: with 5 nodes and `at` 2 it looks at 4 and 3. Only
    // the centre is tested, so a control covered at its edge still counts as free.
    for (size_t i = nodes.size(); i-- > at + 1;) {
        const ui::Node& n = nodes[i];
        if (!n.blocksRaycasts || !n.screen.Contains(p) || n.object->transform().IsChildOf(control)) continue;
        for (Graphic* g : n.object->GetComponents<Graphic>())
            if (g->enabled() && g->raycastTarget) return true;
    }
    return false;
}
}  // namespace

// One layout serves all the checks here, where calling IsReachable for each control would walk the
// scene again each time.
std::vector<UiSystem::Reachable> UiSystem::ReachableControls() const {
    const std::vector<ui::Node> nodes = Layout();
    std::vector<Reachable> out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ui::Node& n = nodes[i];
        if (!n.interactable) continue;
        for (Selectable* s : n.object->GetComponents<Selectable>())
            if (s->IsInteractable() && InsideTopModal(*s) && !Covered(nodes, i)) out.push_back({s, n.screen});
    }
    return out;
}

bool UiSystem::IsReachable(const Selectable& control) const {
    // The cheap tests come first, so that a control ruled out here costs no layout.
    if (!control.IsInteractable() || !InsideTopModal(control)) return false;
    const std::vector<ui::Node> nodes = Layout();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].object == &control.gameObject()) return nodes[i].interactable && !Covered(nodes, i);
    return false;
}

// Prefers the default of the topmost active panel, then the reachable control nearest to `near`,
// or nearest to the screen's top left corner if no place is given. Null when nothing can be
// reached.
Selectable* UiSystem::FallbackSelection(std::optional<Vec2> near) const {
    for (auto it = openPanels.rbegin(); it != openPanels.rend(); ++it) {
        const PanelSelection* p = it->panel.Get();
        if (!p || !p->isActiveAndEnabled()) continue;
        if (Selectable* s = p->selectOnShow.Get(); Live(s) && IsReachable(*s)) return s;
        break;  // only the topmost open panel's default
    }
    const std::vector<Reachable> all = ReachableControls();
    const Vec2 at = near.value_or(Vec2(0));
    Selectable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Reachable& c : all) {
        const Vec2 v = c.screen.center() - at;
        // Squared distances order the same way as real ones, so no root is needed.
        if (const float d = glm::dot(v, v); d < bestDistance) {
            bestDistance = d;
            best = c.control;
        }
    }
    return best;
}

void UiSystem::OpenPanel(PanelSelection& panel) {
    // Keeps a panel listed once when it is opened again. It also drops entries whose panel is
    // gone, which the loop below relies on when it uses p without a null test.
    std::erase_if(openPanels, [&](const OpenPanelEntry& e) { return !e.panel || e.panel.Get() == &panel; });
    // A panel shown behind an open popup waits below it: focus stays in the popup
    // and goes to this panel's default when the popup closes.
    for (auto it = openPanels.begin(); it != openPanels.end(); ++it) {
        const PanelSelection* p = it->panel.Get();
        if (!p->modal || !p->isActiveAndEnabled() || panel.transform().IsChildOf(p->transform())) continue;
        // Closing the popup would otherwise lead back to the control selected before it opened;
        // now it leads to the new panel's default.
        it->returnTo = panel.selectOnShow;
        // Inserting invalidates `it`, so the loop has to end here.
        openPanels.insert(it, OpenPanelEntry{&panel, nullptr});
        return;
    }
    // The current selection is stored as the way back before Select replaces it.
    openPanels.push_back({&panel, selection});
    Select(panel.selectOnShow.Get());
}

// Focus goes to the first that fits: where it already is outside the panel, the control selected
// before opening, the default of the panel below, then the fallback. A popup opened from a button
// thus returns to that button.
void UiSystem::ClosePanel(PanelSelection& panel) {
    auto it = std::find_if(openPanels.begin(), openPanels.end(),
                           [&](const OpenPanelEntry& e) { return e.panel.Get() == &panel; });
    if (it == openPanels.end()) return;
    // Read before the erase, which destroys the entry.
    Selectable* back = it->returnTo.Get();
    openPanels.erase(it);
    std::erase_if(openPanels, [](const OpenPanelEntry& e) { return !e.panel || !e.panel->isActiveAndEnabled(); });
    Selectable* s = selection.Get();
    if (Live(s) && !s->transform().IsChildOf(panel.transform())) return;  // focus is elsewhere already
    // Another popup may still be open; a way back that lies outside it is not taken.
    Selectable* target = Live(back) && InsideTopModal(*back) ? back : nullptr;
    if (!target && !openPanels.empty()) {
        // A panel below without a default (the driving screen) wants no selection.
        const PanelSelection& below = *openPanels.back().panel;
        // The erase_if above left only entries with an active panel, so `below` is valid here.
        if (!below.selectOnShow) {
            Select(nullptr);
            return;
        }
        if (Live(below.selectOnShow.Get())) target = below.selectOnShow.Get();
    }
    if (!target) target = FallbackSelection(selectionAt);
    // The outline stays as it was: keys see the selection come back, a pointer
    // user gets no outline from closing a panel.
    selection = target;
    if (target)
        if (const auto r = ScreenRect(target->gameObject())) selectionAt = r->center();
}

// The first control to ask for an input in a frame gets it. If two panels both listen for one key,
// the second is refused until EndFrame moves the counter on, so one press does not close both.
bool UiSystem::TakeShortcut(const Selectable& control, const std::string& input) {
    if (!control.isActiveAndEnabled() || !InsideTopModal(control)) return false;
    auto [it, fresh] = shortcutTaken.try_emplace(input, frame);
    if (!fresh && it->second == frame) return false;
    it->second = frame;
    return true;
}

void UiSystem::EndFrame() {
    // Comes before the early returns, so that shortcuts become free again even when no selection
    // is shown.
    ++frame;
    if (!showSelection) return;
    Selectable* s = selection.Get();
    if (Live(s)) {
        // Selected while the screen was still being built: its place, once known,
        // is where a replacement is looked for when it goes.
        if (!selectionAt)
            if (const auto r = ScreenRect(s->gameObject())) selectionAt = r->center();
        return;
    }
    // A topmost panel without a default wants no selection, so none is put in place of the lost
    // one.
    if (!openPanels.empty() && openPanels.back().panel && !openPanels.back().panel->selectOnShow) return;
    if (Selectable* next = FallbackSelection(selectionAt)) Select(next);
}

void UiSystem::ApplyPlayerInput(const PlayerInput& in) {
    using Kind = PlayerInput::Kind;
    PlayerInputResult result;
    const bool pointerStep = in.kind == Kind::PointerDown || in.kind == Kind::PointerMove || in.kind == Kind::PointerUp;
    // A move with no pointer down only changes the highlight: not worth telling.
    const bool tell = observer && (in.kind != Kind::PointerMove || pressed.contains(in.pointer));
    // The path is read before the step is carried out, because a click may close or remove the
    // control that it names.
    if (pointerStep && tell)
        if (Selectable* s = ControlAt(in.at)) result.control = s->gameObject().Path();
    switch (in.kind) {
    case Kind::PointerDown: PointerDown(in.at, in.pointer); break;
    case Kind::PointerMove: PointerMove(in.at, in.pointer); break;
    case Kind::PointerUp: result.clicked = PointerUp(in.at, in.pointer); break;
    case Kind::Navigate: Navigate(in.direction); break;
    case Kind::Submit: Submit(); break;
    case Kind::Deselect: Select(nullptr); break;
    }
    // Told last, so the observer sees the interface after the step and knows whether it clicked.
    if (tell) observer(in, result);
}

// ---------------------------------------------------------------------------
// [SECTION] Drawing and the window
// ---------------------------------------------------------------------------

SelectionState UiSystem::StateOf(const Selectable& s) const {
    // The order of the tests is the priority: disabled beats pressed, pressed beats highlighted,
    // and highlighted beats selected.
    if (!s.IsInteractable()) return SelectionState::Disabled;
    // Pressed needs the pointer to be both down on the control and still over it; dragged off, the
    // button loses the pressed look, matching PointerUp, which would not click there.
    for (const auto& [id, p] : pressed)
        if (p.Get() == &s && hoverControl.Get() == &s) return SelectionState::Pressed;
    if (hoverControl.Get() == &s) return SelectionState::Highlighted;
    if (showSelection && selection.Get() == &s) return SelectionState::Selected;
    return SelectionState::Normal;
}

Color UiSystem::TintOf(const Selectable& s) const {
    switch (StateOf(s)) {
        case SelectionState::Disabled: return s.disabledColor;
        case SelectionState::Pressed: return s.pressedColor;
        case SelectionState::Highlighted: return s.highlightedColor;
        case SelectionState::Selected: return s.selectedColor;
        case SelectionState::Normal: break;
    }
    return s.normalColor;
}

void UiSystem::Draw(Vec2 framebufferScale) {
    // Created here and not in the constructor, as drawing needs a current OpenGL context.
    if (!renderer) renderer = std::make_unique<ui::Renderer>(engine);
    // No outline on a control a player cannot reach (under a popup, the splash or
    // the loading screen).
    Selectable* outlined = showSelection ? selected() : nullptr;
    renderer->Draw(*this, framebufferScale, outlined && IsReachable(*outlined) ? outlined : nullptr);
}

// A later Draw builds a new renderer, so graphics can be released while the interface lives on.
void UiSystem::ReleaseGraphics() { renderer.reset(); }

// Attaches once: as soon as there is something to detach, further calls do nothing. An empty
// result is tried again at the next call.
void UiSystem::PollInput() {
    if (!detachWindow) detachWindow = ui::AttachToWindow(engine, *this);
}

void RegisterUiTypes() {
    RectTransform::StaticType();
    Canvas::StaticType();
    PanelSelection::StaticType();
    CanvasGroup::StaticType();
    Graphic::StaticType();
    Image::StaticType();
    PortraitRect::StaticType();
    SlotStack::StaticType();
    Text::StaticType();
    Selectable::StaticType();
    Button::StaticType();
    Slider::StaticType();
}

}  // namespace rt
