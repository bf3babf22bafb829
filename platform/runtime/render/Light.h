// Lights as components: one directional light (the sun or moon, with shadows at
// the higher quality levels), and point and spot lights with a range (headlights,
// fires, lamps). A light shines while it is enabled on an active object; it points
// along its object's forward axis.
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class RenderScene;

enum class LightType { Directional, Point, Spot };
RT_ENUM(LightType, "Directional", "Point", "Spot");

class Light : public Behaviour {
    RT_TYPE(Light, Behaviour)
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;      // metres; point and spot lights fade to nothing there
    float spotAngle = 30;  // full angle of a spot light's cone, in degrees
    bool shadows = true;   // a directional light casts shadows (when the quality level has them)

    ~Light() override;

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
