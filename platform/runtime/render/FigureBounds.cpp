/*
 * Keeps the enabled figure bounds in the engine's live list; the destructor also takes the object
 * out, so no dangling pointer stays behind, and LiveVersion passes on the list's own version for
 * callers that cache Live().
 */
#include "platform/runtime/render/FigureBounds.h"

#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(FigureBounds) {
    t.Field("center", &FigureBounds::center);
    t.Field("radius", &FigureBounds::radius);
}

namespace {
LiveList<FigureBounds>& List() { return CurrentRegistry<LiveList<FigureBounds>>(); }
}  // namespace

FigureBounds::~FigureBounds() { List().Remove(*this); }
void FigureBounds::OnEnable() { List().Add(*this); }
void FigureBounds::OnDisable() { List().Remove(*this); }
const std::vector<FigureBounds*>& FigureBounds::Live() { return List().all(); }
unsigned long long FigureBounds::LiveVersion() { return List().version(); }

}  // namespace rt
