/*
 * Keeps each engine's list of enabled canvases and answers questions about the canvas tree.
 * OnEnable and OnDisable maintain the list, and Enabled hands out a copy of it.
 */
#include "platform/runtime/ui/Canvas.h"

#include <algorithm>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

namespace {
// The engine's enabled canvases, in the order they were enabled.
struct CanvasRegistry {
    std::vector<Ref<Canvas>> list;
    unsigned long long enableCounter = 0;
};
CanvasRegistry& Canvases(Engine& engine) { return engine.Registry<CanvasRegistry>(); }
}  // namespace

RT_REFLECT(Canvas) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("portraitReferenceResolution", &Canvas::portraitReferenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("minimumTextSize", &Canvas::minimumTextSize);
    t.Field("smallestDrawnText", &Canvas::smallestDrawnText);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

// Looks at the whole chain of parents, so a canvas nested several levels below another is not a
// root either.
bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

// Walks the tree from this object down. Zero stands for "none found yet", so texts with a font
// size of 0 are passed over: sizes 0, 24 and 18 give 18.
float Canvas::SmallestFontSize() const {
    float smallest = 0;
    struct Walk {
        float& smallest;
        void Visit(const Transform& t) {
            for (const Text* text : t.gameObject().GetComponents<Text>())
                if (text->fontSize > 0 && (smallest == 0 || text->fontSize < smallest)) smallest = text->fontSize;
            // A nested canvas ends the walk on its branch; its texts count for that canvas only.
            for (const Transform* c : t.children())
                if (!c->gameObject().GetComponent<Canvas>()) Visit(*c);
        }
    } walk{smallest};
    walk.Visit(transform());
    return smallest;
}

std::vector<Canvas*> Canvas::Enabled(Engine& engine) {
    auto& list = Canvases(engine).list;
    // Drops references that have gone empty, so that callers get no null pointers.
    std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& c : list) out.push_back(c.Get());
    return out;
}

void Canvas::OnEnable() {
    CanvasRegistry& canvases = Canvases(engine());
    // The counter is raised first, so the first canvas gets 1 and 0 means never enabled. Enabling
    // a canvas again gives it a new, higher number and a place at the end of the list.
    enableOrder = ++canvases.enableCounter;
    canvases.list.push_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(Canvases(engine()).list, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

}  // namespace rt
