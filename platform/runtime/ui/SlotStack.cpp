/*
 * Reorders a strip of slots each frame by writing recorded positions back to them, the showing
 * slots first. Positions set elsewhere on these slots last until the next LateUpdate.
 */
#include "platform/runtime/ui/SlotStack.h"

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/ui/PortraitRect.h"
#include "platform/runtime/ui/RectTransform.h"

namespace rt {

RT_REFLECT(SlotStack) {
    t.Field("slots", &SlotStack::slots);
    t.Field("shownWhen", &SlotStack::shownWhen);
}

void SlotStack::LateUpdate() {
    std::vector<GameObject*> live;
    for (const auto& s : slots)
        if (GameObject* o = s.Get()) live.push_back(o);
    // Also true on the first run, when nothing is recorded yet.
    if (places.size() != live.size()) {
        places.clear();
        for (GameObject* o : live) {
            Place p;
            if (auto* r = o->GetComponent<RectTransform>()) p.landscape = r->anchoredPosition;
            if (auto* r = o->GetComponent<PortraitRect>()) p.portrait = r->anchoredPosition;
            places.push_back(p);
        }
    }
    auto showing = [&](GameObject& o) {
        if (!o.activeSelf()) return false;
        if (shownWhen.empty()) return true;
        Transform* child = o.transform().Find(shownWhen);
        // A slot without such a child counts as not showing.
        return child && child->gameObject().activeSelf();
    };
    // Shared by both passes, which together place each live slot once, so it stays within
    // `places`. With A hidden and B and C showing, B takes place 0, C place 1 and A place 2.
    size_t next = 0;
    auto place = [&](GameObject& o) {
        const Place& p = places[next++];
        if (auto* r = o.GetComponent<RectTransform>()) r->anchoredPosition = p.landscape;
        if (auto* r = o.GetComponent<PortraitRect>()) r->anchoredPosition = p.portrait;
    };
    for (GameObject* o : live)
        if (showing(*o)) place(*o);
    for (GameObject* o : live)
        if (!showing(*o)) place(*o);
}

}  // namespace rt
