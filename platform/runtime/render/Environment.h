// A scene's sky, ambient light and fog. The first enabled one in the loaded scenes
// is used; a scene without one gets these defaults (a clear day).
#pragma once

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class RenderScene;

class Environment : public Behaviour {
    RT_TYPE(Environment, Behaviour)
public:
    Color skyColor{0.33f, 0.55f, 0.86f, 1};      // overhead
    Color horizonColor{0.78f, 0.86f, 0.93f, 1};
    Color groundColor{0.36f, 0.34f, 0.31f, 1};   // below the horizon, past the arena
    Color ambientSkyColor{0.46f, 0.52f, 0.62f, 1};     // light from above on shaded sides
    Color ambientGroundColor{0.30f, 0.28f, 0.25f, 1};  // light bounced from the ground
    float ambientIntensity = 1;
    bool fog = true;
    Color fogColor{0.78f, 0.86f, 0.93f, 1};
    float fogStart = 60;  // metres from the camera where fog begins
    float fogEnd = 320;   // and where it hides everything

    ~Environment() override;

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
