// Keeps the shown vehicle in view on every screen shape: on a narrow (portrait)
// screen the camera's vertical field of view widens until at least
// `minHorizontalFieldOfView` degrees fit across, and also moves back a little;
// on wide screens the camera keeps its own settings.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Camera;
}

class ShowroomCamera : public rt::Behaviour {
    RT_TYPE(ShowroomCamera, rt::Behaviour)
public:
    float minHorizontalFieldOfView = 62;  // degrees
    float maxFieldOfView = 80;            // degrees; beyond it the camera moves back instead
    float subjectDistance = 8;            // metres from the camera to what it shows
    // The camera's vertical field of view for a screen of `aspect` (width / height).
    static float FieldOfViewFor(float baseFieldOfView, float minHorizontal, float maxFieldOfView, float aspect);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    rt::Ref<rt::Camera> camera;
    float baseFieldOfView = 60;
    rt::Vec3 basePosition{0};
    float fittedAspect = -1;
};
