#include "game/presentation/PlayerMarker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/presentation/InterfacePictures.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/RectTransform.h"

RT_REFLECT(PlayerMarker) {
    t.Field("groundHeight", &PlayerMarker::groundHeight);
    t.Field("ringRadius", &PlayerMarker::ringRadius);
    t.Field("ringWidth", &PlayerMarker::ringWidth);
    t.Field("ringSegments", &PlayerMarker::ringSegments);
    t.Field("ringColor", &PlayerMarker::ringColor);
    t.Field("ringGlow", &PlayerMarker::ringGlow);
    t.Field("arrowHeight", &PlayerMarker::arrowHeight);
    t.Field("arrowSize", &PlayerMarker::arrowSize);
    t.Field("arrowMinScreen", &PlayerMarker::arrowMinScreen);
    t.Field("bobHeight", &PlayerMarker::bobHeight);
    t.Field("bobRate", &PlayerMarker::bobRate);
    t.Field("arrowFill", &PlayerMarker::arrowFill);
    t.Field("arrowRim", &PlayerMarker::arrowRim);
    t.Field("vehicleRim", &PlayerMarker::vehicleRim);
}

namespace {
constexpr float kTurn = std::numbers::pi_v<float> * 2;
constexpr float kCanvasSide = 100;  // canvas units across the arrow's canvas
}  // namespace

void PlayerMarker::OnEnable() { QX_GamePlayManager::OnPlayerSpawned.Subscribe(this, &PlayerMarker::PlayerSpawned); }

void PlayerMarker::OnDisable() { QX_GamePlayManager::OnPlayerSpawned.Unsubscribe(this, &PlayerMarker::PlayerSpawned); }

void PlayerMarker::PlayerSpawned(QX_PlayerManager* player) {
    vehicle = player;
    if (!ringObject || !arrowObject) Build();
    const auto parts = player->gameObject().GetComponentsInChildren<rt::MeshRenderer>(true);
    if (vehicleRim.a > 0)
        for (rt::MeshRenderer* part : parts) part->SetRim(vehicleRim);
    // The ring's bars take the shape of one of the vehicle's own box parts, so they
    // join a batch that is drawn whenever the ring is: the ring adds no draw call
    // however close the camera frames the vehicle.
    const auto boxy = std::find_if(parts.begin(), parts.end(), [](const rt::MeshRenderer* p) {
        return p->mesh() == rt::MeshKind::BevelBox || p->mesh() == rt::MeshKind::Box;
    });
    if (boxy != parts.end() && ringObject)
        for (rt::Transform* bar : ringObject->transform().children())
            if (auto* mesh = bar->gameObject().GetComponent<rt::MeshRenderer>()) {
                mesh->SetMesh((*boxy)->mesh());
                mesh->SetBevel((*boxy)->bevel());
            }
    Follow();
}

void PlayerMarker::Build() {
    rt::Engine& engine = this->engine();
    rt::Scene* scene = gameObject().scene();

    // The ring: short flat bars around a circle, lit by their own glow and casting
    // no shadows; they share a mesh of the vehicle's (see PlayerSpawned), so they add
    // no draw call of their own.
    rt::GameObject* ringRoot = engine.CreateObject("PlayerMarkerRing", scene);
    ringRoot->layer = gameObject().layer;
    const int n = std::max(ringSegments, 6);
    const float length = kTurn * ringRadius / float(n) * 1.04f;
    for (int i = 0; i < n; ++i) {
        const float a = kTurn * float(i) / float(n);
        rt::GameObject* bar = engine.CreateObject("Bar", scene);
        bar->layer = ringRoot->layer;
        bar->transform().SetParent(&ringRoot->transform(), false);
        bar->transform().SetLocalPosition({std::sin(a) * ringRadius, 0, std::cos(a) * ringRadius});
        bar->transform().SetLocalRotation(rt::math::Euler(0, a * 360 / kTurn, 0));
        auto* mesh = bar->AddComponent<rt::MeshRenderer>();
        mesh->SetMesh(rt::MeshKind::Box);
        mesh->SetSize({length, 0.03f, ringWidth});
        mesh->SetColor(ringColor);
        mesh->SetEmission(ringColor);
        mesh->SetEmissionIntensity(ringGlow);
        mesh->SetCastShadows(false);
    }
    ringObject = ringRoot;

    // The arrow: a small world-space canvas, so it is drawn over the zombies.
    rt::GameObject* canvasObject = engine.CreateObject("PlayerMarkerArrow", scene);
    canvasObject->layer = std::max(engine.project().NameToLayer("UI"), 0);
    canvasObject->transform().SetLocalScale(rt::Vec3(arrowSize / kCanvasSide));
    auto* canvas = canvasObject->AddComponent<rt::Canvas>();
    canvas->renderMode = rt::CanvasRenderMode::WorldSpace;
    canvasObject->AddComponent<rt::RectTransform>()->sizeDelta = {kCanvasSide, kCanvasSide};
    rt::GameObject* picture = engine.CreateObject("Arrow", scene);
    picture->layer = canvasObject->layer;
    picture->transform().SetParent(&canvasObject->transform(), false);
    picture->AddComponent<rt::RectTransform>()->Stretch();
    auto* image = picture->AddComponent<rt::Image>();
    image->raycastTarget = false;
    image->SetOverridePicture(pictures::Arrow(96, -kTurn / 4, arrowFill, arrowRim));
    arrowObject = canvasObject;
}

void PlayerMarker::LateUpdate() {
    if (!ringObject || !arrowObject) return;
    const QX_PlayerManager* player = vehicle.Get();
    if (!player || player->gameObject().IsPendingDestroy() || player->hasDied()) {
        Destroy(ringObject.Get());
        Destroy(arrowObject.Get());
        return;
    }
    bobTime += engine().time().delta();
    Follow();
}

// The ring lies on the ground below the vehicle (a little above it, so it is not
// lost in the ground), even while the vehicle is in the air; the arrow floats over
// the vehicle. No ray is cast for the ground: a query of the physics world between
// its steps would push the frame's moves into it early and change the play.
void PlayerMarker::Follow() {
    const rt::Vec3 p = vehicle->transform().position();
    ringObject->transform().SetPosition({p.x, groundHeight + 0.04f, p.z});
    const float bob = bobHeight * std::sin(kTurn * bobRate * bobTime);
    arrowObject->transform().SetPosition(p + rt::math::Up * (arrowHeight + bob));
    // Far off (the chase camera pulls back and narrows its view) the arrow grows so
    // that it keeps a readable size on the screen.
    float side = arrowSize;
    if (const rt::Camera* camera = rt::Camera::main(engine())) {
        const float distance = glm::length(p - camera->transform().position());
        const float viewHeight = 2 * distance * std::tan(glm::radians(camera->fieldOfView) / 2);
        side = std::max(side, arrowMinScreen * viewHeight);
    }
    arrowObject->transform().SetLocalScale(rt::Vec3(side / kCanvasSide));
}
