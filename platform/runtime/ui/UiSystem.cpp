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
#include "platform/runtime/ui/PortraitRect.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiRenderer.h"
#include "platform/runtime/ui/UiWindowGlue.h"

namespace rt {

UiSystem::UiSystem(Engine& engine) : engine(engine) {}

UiSystem::~UiSystem() {
    if (detachWindow) detachWindow();
}

UiSystem* UiSystem::Get() { return Engine::HasCurrent() ? Engine::Current().GetSystem<UiSystem>() : nullptr; }

// ---------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------

Vec2 UiSystem::screenSize() const { return windowSize ? windowSize() : manualScreen; }

bool UiSystem::portraitLayout() const {
    const ScreenOrientation o = engine.application().orientation;
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

float UiSystem::ScaleFactorOf(const Canvas& canvas) const {
    if (canvas.renderMode == CanvasRenderMode::WorldSpace || !canvas.scaleWithScreenSize) return 1;
    Vec2 reference = canvas.referenceResolution;
    if (portraitLayout())
        reference = canvas.portraitReferenceResolution.x > 0 && canvas.portraitReferenceResolution.y > 0
                        ? canvas.portraitReferenceResolution
                        : Vec2(reference.y, reference.x);
    const float scale = ui::ScaleFactor(screenSize(), reference, canvas.matchWidthOrHeight);
    const float smallest = canvas.minimumTextSize > 0 ? canvas.SmallestFontSize() : 0;
    return smallest > 0 ? std::max(scale, canvas.minimumTextSize / smallest) : scale;
}

namespace {

struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
};

GroupState Apply(GroupState s, const GameObject& o) {
    for (CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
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
    const Transform* canvasTf = nullptr;
    const UiSystem::WorldToScreen* project = nullptr;

    std::optional<std::pair<ui::Rect, float>> Map(const ui::Rect& r) const {
        if (!world) return std::make_pair(ui::CanvasToScreen(r, scale, screenHeight), scale);
        ui::Rect out{Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
        const Vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
        for (const Vec2& c : corners) {
            const auto p = (*project)(canvasTf->TransformPoint(Vec3(c.x, c.y, 0)));
            if (!p || p->z <= 0) return std::nullopt;
            out.min = glm::min(out.min, Vec2(p->x, p->y));
            out.max = glm::max(out.max, Vec2(p->x, p->y));
        }
        const float h = r.size().y > 0 ? out.size().y / r.size().y : 0;
        return std::make_pair(out, h);
    }
};

}  // namespace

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
        root = {{0, 0}, screenSize() / std::max(map.scale, 1e-6f)};
    }

    // Depth first, parents before children: later nodes are drawn on top.
    struct Walker {
        const Mapping& map;
        const Canvas& canvas;
        std::vector<ui::Node>& out;
        bool portrait;
        void Visit(GameObject& o, const ui::Rect& parent, GroupState groups, bool isRoot) {
            if (!o.activeSelf()) return;
            ui::Rect r = parent;
            if (!isRoot)
                if (auto* rt = o.GetComponent<RectTransform>())
                    r = rt->Place(parent, portrait ? o.GetComponent<PortraitRect>() : nullptr);
            if (auto* s = o.GetComponent<Slider>()) s->UpdateVisuals();
            groups = Apply(groups, o);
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

std::vector<ui::Node> UiSystem::Layout() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::Enabled())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // World canvases first, far ones under near ones; then screen canvases by order.
    auto depth = [&](const Canvas* c) -> float {
        if (c->renderMode != CanvasRenderMode::WorldSpace || !worldToScreen) return 0;
        const auto p = worldToScreen(c->transform().position());
        return p ? p->z : 0;
    };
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

std::optional<ui::Rect> UiSystem::ScreenRect(const GameObject& object) const {
    for (const ui::Node& n : Layout())
        if (n.object == &object) return n.screen;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// [SECTION] Hits and pointer input
// ---------------------------------------------------------------------------

Graphic* UiSystem::Raycast(Vec2 p) const {
    const auto nodes = Layout();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->blocksRaycasts || !it->screen.Contains(p)) continue;
        for (Graphic* g : it->object->GetComponents<Graphic>())
            if (g->enabled() && g->raycastTarget) return g;
    }
    return nullptr;
}

Selectable* UiSystem::SelectableOf(Graphic* g) const {
    if (!g) return nullptr;
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        for (Selectable* s : t->gameObject().GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    }
    return nullptr;
}

Selectable* UiSystem::ControlAt(Vec2 p) const { return SelectableOf(Raycast(p)); }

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
    slider.SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void UiSystem::PointerDown(Vec2 p, int pointer) {
    if (pointer != kScriptPointer) lastPressWasTouch = pointer != kMousePointer;
    pointerAt[pointer] = p;
    Selectable* s = ControlAt(p);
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
    if (it == pressed.end()) return;
    if (auto* slider = dynamic_cast<Slider*>(it->second.Get()); slider && slider->IsInteractable()) DragSlider(*slider, p);
}

bool UiSystem::PointerUp(Vec2 p, int pointer) {
    pointerAt[pointer] = p;
    auto it = pressed.find(pointer);
    if (it == pressed.end()) return false;
    Selectable* down = it->second.Get();
    pressed.erase(it);
    if (!down || ControlAt(p) != down) return false;
    auto* button = dynamic_cast<Button*>(down);
    return button && button->Press();
}

bool UiSystem::ClickAt(Vec2 p) {
    PointerDown(p, kScriptPointer);
    return PointerUp(p, kScriptPointer);
}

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

void UiSystem::Select(Selectable* control) {
    selection = control;
    showSelection = control != nullptr;
}

bool UiSystem::NavigateSlider(Direction d) {
    auto* slider = dynamic_cast<Slider*>(selected());
    if (!slider || !slider->IsInteractable()) return false;
    const bool along = slider->horizontal() ? (d == Direction::Left || d == Direction::Right)
                                            : (d == Direction::Up || d == Direction::Down);
    if (!along) return false;
    float step = slider->wholeNumbers() ? 1.0f : (slider->maxValue() - slider->minValue()) * 0.1f;
    const bool towardsEnd = d == Direction::Right || d == Direction::Up;
    if (towardsEnd == slider->reversed()) step = -step;
    slider->SetValue(slider->value() + step);
    return true;
}

void UiSystem::Navigate(Direction d) {
    // After pointer use the first move shows the selection where it is.
    if (Selectable* current = selected(); current && !showSelection && current->IsInteractable()) {
        Select(current);
        return;
    }
    if (NavigateSlider(d)) return;
    struct Candidate {
        Selectable* control;
        Vec2 center;
    };
    std::vector<Candidate> all;
    for (const ui::Node& n : Layout()) {
        if (!n.interactable) continue;
        for (Selectable* s : n.object->GetComponents<Selectable>())
            if (s->IsInteractable()) all.push_back({s, n.screen.center()});
    }
    if (all.empty()) return;
    Selectable* current = selected();
    const Candidate* from = nullptr;
    for (const Candidate& c : all)
        if (c.control == current) from = &c;
    if (!from) {
        // Nothing selected yet: the control nearest the top-left corner.
        const Candidate* best = &all.front();
        for (const Candidate& c : all)
            if (c.center.y + c.center.x < best->center.y + best->center.x) best = &c;
        Select(best->control);
        return;
    }
    // Screen y grows downwards.
    const Vec2 dir = d == Direction::Up ? Vec2(0, -1) : d == Direction::Down ? Vec2(0, 1) : d == Direction::Left ? Vec2(-1, 0) : Vec2(1, 0);
    const Candidate* best = nullptr;
    float bestScore = 0;
    for (const Candidate& c : all) {
        if (c.control == from->control) continue;
        const Vec2 v = c.center - from->center;
        const float along = glm::dot(dir, v);
        if (along <= 0) continue;
        // Favour near controls straight ahead.
        const float score = along / glm::dot(v, v);
        if (score > bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    if (best) Select(best->control);
}

void UiSystem::Submit() {
    if (auto* button = dynamic_cast<Button*>(selected())) button->Press();
}

void UiSystem::ApplyPlayerInput(const PlayerInput& in) {
    using Kind = PlayerInput::Kind;
    PlayerInputResult result;
    const bool pointerStep = in.kind == Kind::PointerDown || in.kind == Kind::PointerMove || in.kind == Kind::PointerUp;
    // A move with no pointer down only changes the highlight: not worth telling.
    const bool tell = observer && (in.kind != Kind::PointerMove || pressed.contains(in.pointer));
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
    if (tell) observer(in, result);
}

// ---------------------------------------------------------------------------
// [SECTION] Drawing and the window
// ---------------------------------------------------------------------------

Color UiSystem::TintOf(const Selectable& s) const {
    if (!s.IsInteractable()) return s.disabledColor;
    for (const auto& [id, p] : pressed)
        if (p.Get() == &s && hoverControl.Get() == &s) return s.pressedColor;
    if (hoverControl.Get() == &s) return s.highlightedColor;
    if (showSelection && selection.Get() == &s) return s.selectedColor;
    return s.normalColor;
}

void UiSystem::Draw(Vec2 framebufferScale) {
    if (!renderer) renderer = std::make_unique<ui::Renderer>();
    renderer->Draw(*this, framebufferScale, showSelection ? selected() : nullptr);
}

void UiSystem::ReleaseGraphics() { renderer.reset(); }

void UiSystem::PollInput() {
    if (!detachWindow) detachWindow = ui::AttachToWindow(*this);
}

void RegisterUiTypes() {
    RectTransform::StaticType();
    Canvas::StaticType();
    CanvasGroup::StaticType();
    Graphic::StaticType();
    Image::StaticType();
    PortraitRect::StaticType();
    Text::StaticType();
    Selectable::StaticType();
    Button::StaticType();
    Slider::StaticType();
}

}  // namespace rt
