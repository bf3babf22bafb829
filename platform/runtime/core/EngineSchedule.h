// The engine's schedule of delayed calls and delayed destructions, shared by
// Engine.cpp (which clears it) and EngineScheduler.cpp (which runs it). Internal to
// the engine: nothing outside platform/runtime/core includes it.
#pragma once

#include <string>

#include "platform/runtime/core/Engine.h"

namespace rt {

// Delays arrive as floats: 0.1f is a little more than 0.1, and a wait of 0.1 s must
// end after five frames of 0.02 s.
inline constexpr double kTimeTolerance = 1e-6;

struct Engine::Invocation {
    Ref<Behaviour> owner;
    const Behaviour* raw;
    std::string method;
    double due;
    float repeat;
    long long frame;
    bool cancelled = false;
};

struct Engine::DelayedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
};

}  // namespace rt
