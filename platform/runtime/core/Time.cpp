/*
 * Reads the current engine's clock on each call, with deltaTime() and time() switching to the
 * fixed step's values while inFixedStep is set.
 */
#include "platform/runtime/core/Time.h"

#include <algorithm>

#include "platform/runtime/core/Engine.h"

namespace rt::Time {

float deltaTime() {
    const TimeState& t = Engine::Current().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
double time() {
    const TimeState& t = Engine::Current().time();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double unscaledTime() { return Engine::Current().time().unscaledTime; }
float timeScale() { return Engine::Current().time().timeScale; }
// NaN becomes 0 like a negative scale: 0 < NaN is false, so std::max returns its first argument.
void SetTimeScale(float scale) { Engine::Current().time().timeScale = std::max(0.0f, scale); }
long long frameCount() { return Engine::Current().time().frameCount; }

}  // namespace rt::Time
