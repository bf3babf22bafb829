#include "platform/runtime/ui/Canvas.h"

#include <algorithm>

#include "platform/runtime/core/GameObject.h"

namespace rt {

namespace {
std::vector<Ref<Canvas>>& enabledCanvases() {
    static std::vector<Ref<Canvas>> list;
    return list;
}
unsigned long long enableCounter = 0;
}  // namespace

RT_REFLECT(Canvas) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::Enabled() {
    auto& list = enabledCanvases();
    std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& c : list) out.push_back(c.Get());
    return out;
}

void Canvas::OnEnable() {
    enableOrder = ++enableCounter;
    enabledCanvases().push_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(enabledCanvases(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

}  // namespace rt
