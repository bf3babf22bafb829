// Perspective cameras. The enabled camera tagged "MainCamera" draws the scene;
// world-space interface canvases and pointer picking use it to map between the
// world and the screen.
#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

enum class CameraClear { Sky, SolidColor };
RT_ENUM(CameraClear, "Sky", "SolidColor");

class Camera : public Behaviour {
    RT_TYPE(Camera, Behaviour)
public:
    float fieldOfView = 60;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClear clearFlags = CameraClear::Sky;  // the scene's sky gradient, or clearColor
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    LayerMask cullingMask{~0u};  // layers this camera draws
    // Parts on these layers that stand between the camera and its focus fade out
    // while they do, so that a prop never hides what the camera follows.
    LayerMask fadeLayers{0u};
    std::optional<Vec3> focus;  // what the camera follows (set each frame by its rig), if anything

    ~Camera() override;

    // The engine's first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* main(Engine& engine);
    // Every enabled camera of the engine on an active object, in the order they were enabled.
    static const std::vector<Camera*>& allCameras(Engine& engine);

    // The screen in pixels: the window's logical size, or the engine's fixed size headless.
    static Vec2 ScreenSize(Engine& engine);
    static void SetHeadlessScreenSize(Engine& engine, Vec2 size);

    float aspect() const;
    // World to OpenGL view space: the camera's +Z forward becomes -Z, +X stays right.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspectRatio) const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

    // Pixels from the bottom-left of the screen; z is the distance in front of the
    // camera along its forward axis (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The ray from the camera through a screen point (pixels from the bottom-left).
    void ScreenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rt
