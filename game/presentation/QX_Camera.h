// The chase camera of a wave scene. Before play the rig's animator (when there is
// one) runs the intro and the countdown; from the start of play the rig stays near
// the origin it had then and follows the player vehicle from there: the farther
// the vehicle, the higher the rig and the narrower the view, with a small sideways
// shift and a roll that grows with the sideways positions. A hard hit of the
// vehicle shakes the view for a moment, harder for harder hits, unless the player
// has turned camera shake off in the options. The options' camera distance scales
// the field of view (near, normal, far).
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

class QX_PlayerManager;
namespace rt {
class Camera;
class Animator;
}  // namespace rt

class QX_Camera : public rt::Behaviour {
    RT_TYPE(QX_Camera, rt::Behaviour)
public:
    bool canTrack = true;
    float distance = 0;  // output: the vehicle's distance from the origin
    float field = 0;     // output: that distance mapped to 0..1 between min and max
    float minDistance = 10;
    float maxDistance = 50;
    float minHeight = 5;
    float maxHeight = 20;  // added at full zoom
    float maxSidewaysTransform = 0.1f;
    float minFOV = 20;  // degrees, vehicle far away
    float maxFOV = 60;  // degrees, vehicle near the origin
    float portraitWiden = 1.6f;  // the field of view's factor on a screen taller than wide
    float yawFactor = 0.25f;  // degrees of roll per unit of the sideways sum
    std::string animationIntro = "Intro";
    std::string animationCountDown = "CountDown";
    float shakeAmplitude = 0.35f;   // world units the camera moves at the strongest shake
    float shakeRoll = 2.5f;         // degrees of roll at the strongest shake
    float shakeFrequency = 18;      // wobbles per second
    float shakeDecay = 2.2f;        // strength lost per second (a strength of 1 is gone in 1/decay s)
    float shakeFullImpact = 20;     // impact speed that gives the full strength; weaker hits shake less

    // Starts or strengthens a shake; `strength` adds to the current one, capped at 1.
    void Shake(float strength);

    rt::Camera* camera() const { return cam.Get(); }
    rt::Vec3 origin() const { return orgPos; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void PlayerSpawned(QX_PlayerManager* player);
    void CountDownStarted();
    void GameStarted();
    void Track();
    void HardHit(QX_PlayerManager* player, float impact);
    void GamePaused(bool paused);
    void ApplyShake();

    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::Animator> animator;
    rt::Ref<rt::GameObject> playerVehicle;
    rt::Vec3 orgPos{0};
    float viewScale = 1;  // the stored camera distance's scale of the view
    float shake = 0;      // 0..1, eased out by shakeDecay
    float shakeTime = 0;  // seconds since the shake began, the phase of its wobble
    bool shaken = false;  // the camera stands off its resting place
    rt::Vec3 restPosition{0};  // the camera's local place and turn without shake
    rt::Quat restRotation{1, 0, 0, 0};
};
