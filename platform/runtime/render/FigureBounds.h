// The room that a figure's parts keep to in every pose: a sphere in the space of
// the object that carries it, holding every mesh renderer on that object and below
// it. The renderer culls such a figure as one, so that a crowd out of view costs
// one test a figure instead of a world matrix for every part. A part that strays
// outside the sphere may go undrawn while the sphere is out of view; the renderer
// warns once per figure when it finds one doing so.
//
// A renderer belongs to the nearest figure above it (or on its own object);
// renderers under none are culled one by one.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class RenderScene;

class FigureBounds : public Behaviour {
    RT_TYPE(FigureBounds, Behaviour)
public:
    Vec3 center{0};   // in the object's space
    float radius = 1;  // in the object's space: scaled with it

    ~FigureBounds() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderScene;
    template <typename> friend class SceneList;
    RenderScene* scene = nullptr;  // the render scene it is in, or null
    int sceneSlot = -1;
};

}  // namespace rt
