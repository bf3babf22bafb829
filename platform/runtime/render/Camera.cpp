/*
 * Keeps a per-engine list of enabled cameras and converts between world space and screen pixels.
 * Both conversions use the same view and projection matrices and the same screen size, taken from
 * the window or from a stored size when there is none.
 */
#include "platform/runtime/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/Window.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("clearColor", &Camera::clearColor);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("fadeLayers", &Camera::fadeLayers);
}

namespace {
// The engine's enabled cameras and the screen size of a run without a window.
struct CameraRegistry {
    std::vector<Camera*> cameras;
    Vec2 headlessSize{1280, 720};
};
std::vector<Camera*>& Enabled(Engine& engine) { return engine.Registry<CameraRegistry>().cameras; }
Vec2& HeadlessSize(Engine& engine) { return engine.Registry<CameraRegistry>().headlessSize; }
}  // namespace

// Removes the camera here as well, so the list cannot keep a dangling pointer; erasing an absent
// entry does nothing.
Camera::~Camera() { std::erase(Enabled(engine()), this); }

void Camera::OnEnable() {
    std::vector<Camera*>& enabled = Enabled(engine());
    if (std::find(enabled.begin(), enabled.end(), this) == enabled.end()) enabled.push_back(this);
}
void Camera::OnDisable() { std::erase(Enabled(engine()), this); }

// With several tagged cameras the one enabled first wins, and the result is null when none is
// enabled.
Camera* Camera::main(Engine& engine) {
    for (Camera* c : Enabled(engine))
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras(Engine& engine) { return Enabled(engine); }

Vec2 Camera::ScreenSize(Engine& engine) {
    if (Window* w = Window::Get()) return w->size();
    return HeadlessSize(engine);
}

void Camera::SetHeadlessScreenSize(Engine& engine, Vec2 size) { HeadlessSize(engine) = glm::max(size, Vec2(1)); }

float Camera::aspect() const {
    const Vec2 s = ScreenSize(engine());
    return s.y > 0 ? s.x / s.y : 1;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // The object's scale is left out, so a scaled parent does not distort the view.
    const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // The z flip turns the engine's forward +z into the -z that glm's projection looks along.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    const float fov = std::clamp(fieldOfView, 0.1f, 179.0f);
    const float nearPlane = std::max(nearClipPlane, 0.001f);
    // The far plane is kept beyond the near one, since equal planes would divide by zero in the
    // projection.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspective(glm::radians(fov), std::max(aspectRatio, 0.001f), nearPlane, farPlane);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec2 screen = ScreenSize(engine());
    const Vec4 clip = projectionMatrix(screen.x / std::max(screen.y, 1.0f)) * viewMatrix() * Vec4(world, 1);
    const float depth = glm::dot(world - transform().position(), transform().forward());
    // A point level with the camera has no projection, so the screen centre stands in; the depth,
    // negative behind the camera, is still right.
    if (std::abs(clip.w) < 1e-6f) return {screen.x * 0.5f, screen.y * 0.5f, depth};
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, depth};
}

void Camera::ScreenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const {
    const Vec2 size = ScreenSize(engine());
    const Vec2 ndc{screen.x / std::max(size.x, 1.0f) * 2 - 1, screen.y / std::max(size.y, 1.0f) * 2 - 1};
    const Mat4 inverse = glm::inverse(projectionMatrix(size.x / std::max(size.y, 1.0f)) * viewMatrix());
    // Unprojects the same pixel at the near (-1) and far (1) depths; the ray therefore starts on
    // the near plane, not at the camera's position.
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
    Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    origin = Vec3(nearPoint);
    direction = math::Normalized(Vec3(farPoint - nearPoint));
}

}  // namespace rt
