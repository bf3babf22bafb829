// Game time and real time. Game time follows the time scale (0 freezes waits,
// delayed calls and physics); unscaled time does not.
#pragma once

namespace rt {

struct TimeState {
    double time = 0;              // game seconds since start
    double unscaledTime = 0;      // real (or fixed-frame) seconds since start
    float deltaTime = 0;          // this frame's game step (fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;         // game time of the last physics step
    long long frameCount = 0;
    bool inFixedStep = false;

    // The step a behaviour moves by: the fixed step inside FixedUpdate, else the frame's.
    float delta() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
    // The game time a behaviour sees: that of the physics step inside FixedUpdate.
    double now() const { return inFixedStep ? fixedTime : time; }
    void SetScale(float scale) { timeScale = 0.0f < scale ? scale : 0.0f; }  // 0 and above
};

}  // namespace rt
