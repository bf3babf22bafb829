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
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
double time();
double unscaledTime();
float timeScale();
void SetTimeScale(float scale);  // clamped to 0 and above
long long frameCount();
}  // namespace Time

}  // namespace rt
