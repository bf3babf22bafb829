// Service tests talk to a real backend on 127.0.0.1. After each frame they wait, in
// real time, until the requests in flight have answered, so that a reply is seen in
// the frame after its request and game times stay exact to a frame.
#pragma once

#include <chrono>
#include <thread>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/services/Http.h"

namespace service_test {

// At most 30 s, however loaded the machine: a request still in flight then fails
// the test, as a reply seen frames late would fail it less clearly.
inline void FrameAndSettleHttp(rt::Engine& engine, double dt) {
    engine.Frame(dt);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rt::Http::InFlight() > 0 && std::chrono::steady_clock::now() < until) {
        rt::Http::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rt::Http::InFlight(), 0u) << "requests still in flight after 30 s";
}

}  // namespace service_test
