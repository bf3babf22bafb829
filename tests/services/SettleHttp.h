// Service tests talk to a real backend on 127.0.0.1. After each frame they wait, in
// real time, until the requests in flight have answered, so that a reply is seen in
// the frame after its request and game times stay exact to a frame.
#pragma once

#include <chrono>
#include <thread>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/services/Http.h"

namespace service_test {

inline void FrameAndSettleHttp(rt::Engine& engine, double dt) {
    engine.Frame(dt);
    for (int i = 0; rt::Http::InFlight() > 0 && i < 5000; ++i) {
        rt::Http::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace service_test
