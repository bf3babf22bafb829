// Keeps the player's vehicle easy to find in a crowd: a glowing ring on the ground
// around it and an arrow head bobbing above it, drawn over the world as the
// interface is, so zombies never hide it. Both are built by code when the vehicle
// spawns and follow it (not its turns) every frame; they go with the vehicle's
// destruction. The vehicle's own parts get a rim light, so a dark vehicle keeps
// its outline against a dark crowd. One per wave scene.
#pragma once

#include "platform/runtime/core/Component.h"

class QX_PlayerManager;

class PlayerMarker : public rt::Behaviour {
    RT_TYPE(PlayerMarker, rt::Behaviour)
public:
    float groundHeight = 0;        // the arena's flat ground, where the ring lies
    float ringRadius = 2.6f;       // world units
    float ringWidth = 0.26f;
    int ringSegments = 28;
    rt::Color ringColor{0.25f, 0.85f, 1, 1};
    float ringGlow = 1.8f;         // emission intensity of the ring
    float arrowHeight = 2.5f;      // world units above the vehicle's origin
    float arrowSize = 1.4f;        // world units, at least
    float arrowMinScreen = 0.07f;  // share of the view's height the arrow keeps at least, far off
    float bobHeight = 0.18f;       // world units up and down
    float bobRate = 1.4f;          // bobs per second
    rt::Color arrowFill{0.3f, 0.9f, 1, 1};
    rt::Color arrowRim{0.02f, 0.06f, 0.1f, 0.9f};
    rt::Color vehicleRim{0.55f, 0.85f, 1, 0.45f};  // the vehicle's rim light; alpha: its strength (0: none)

    rt::GameObject* ring() const { return ringObject.Get(); }
    rt::GameObject* arrow() const { return arrowObject.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void PlayerSpawned(QX_PlayerManager* player);
    void Build();
    void Follow();

    rt::Ref<QX_PlayerManager> vehicle;
    rt::Ref<rt::GameObject> ringObject;
    rt::Ref<rt::GameObject> arrowObject;
    float bobTime = 0;
};
