/*
 * Fits the camera to the screen's aspect, first by widening the field of view and then by moving
 * back. Start records the camera's own angle and position, and LateUpdate derives each fit from
 * those, so repeated changes of shape do not add up.
 */
#include "menu/ShowroomCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/render/Camera.h"

RT_REFLECT(ShowroomCamera) {
    t.Field("minHorizontalFieldOfView", &ShowroomCamera::minHorizontalFieldOfView);
    t.Field("maxFieldOfView", &ShowroomCamera::maxFieldOfView);
    t.Field("subjectDistance", &ShowroomCamera::subjectDistance);
}

namespace {
float Radians(float degrees) { return degrees * 3.14159265f / 180; }
float Degrees(float radians) { return radians * 180 / 3.14159265f; }
}  // namespace

float ShowroomCamera::FieldOfViewFor(float baseFieldOfView, float minHorizontal, float maxFieldOfView, float aspect) {
    if (aspect <= 0) return baseFieldOfView;
    // With 62 degrees across and an aspect of 0.5, tan(31°) / 0.5 is about 1.20, which needs about
    // 100.5 degrees vertically.
    const float needed = Degrees(2 * std::atan(std::tan(Radians(minHorizontal) / 2) / aspect));
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
    // not allow.
    return std::clamp(needed, baseFieldOfView, std::max(baseFieldOfView, maxFieldOfView));
}

void ShowroomCamera::Start() {
    camera = GetComponent<rt::Camera>();
    baseFieldOfView = camera->fieldOfView;
    basePosition = transform().localPosition();
}

void ShowroomCamera::LateUpdate() {
    const float aspect = camera->aspect();
    // The initial -1 matches no real aspect, so the first frame does the fit.
    if (aspect == fittedAspect) return;
    fittedAspect = aspect;
    const float fov = FieldOfViewFor(baseFieldOfView, minHorizontalFieldOfView, maxFieldOfView, aspect);
    camera->fieldOfView = fov;
    // What the widest angle still misses is made up by stepping back along the view.
    const float wanted = Degrees(2 * std::atan(std::tan(Radians(minHorizontalFieldOfView) / 2) / aspect));
    // In the same example the angle stops at 80, the ratio is 1.20 / 0.84, about 1.43, and the
    // camera moves back 0.43 * 8, about 3.5 metres.
    const float shortfall = std::tan(Radians(wanted) / 2) / std::tan(Radians(fov) / 2);
    transform().SetLocalPosition(basePosition - transform().forward() * (std::max(1.f, shortfall) - 1) * subjectDistance);
}
