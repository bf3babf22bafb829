// A fixture for the advertising SDK and its users: a fresh headless engine with the
// interface system and an ads system on a fast test network, and the player's
// store in a temporary folder. After every frame it waits (in real time) until
// the network's worker has nothing left to do, so an SDK event raised during a
// frame reaches the main thread at the start of the next one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/support/PartEngine.h"

namespace ads::test {

// Waits (in real time, at most 30 s however loaded the machine) until the network's
// worker has answered everything asked of it.
inline void SettleNetwork(TestAdNetwork& network) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (network.InFlight() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(network.InFlight(), 0u) << "the test network's worker did not answer within 30 s";
}

class AdsFixture : public ::testing::Test {
protected:
    AdsFixture() {
        std::random_device rd;
        dataDir = std::filesystem::temp_directory_path() / ("deadaxle-ads-test-" + std::to_string(rd()));
        std::filesystem::create_directories(dataDir);
        rt::RegisterCoreTypes();
        rt::RegisterUiTypes();
    }
    ~AdsFixture() override {
        engine.reset();  // its store with it
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Quick loads, a close control after 1 s, creatives that play 2 s.
    static TestNetworkConfig FastConfig() {
        TestNetworkConfig c;
        c.initLatency = 0.01f;
        for (TestFormatConfig* f : {&c.banner, &c.interstitial, &c.rewarded, &c.rewardedInterstitial, &c.appOpen})
            f->latency = 0.01f;
        c.closeAfter = 1;
        c.displayTime = 2;
        return c;
    }

    void StartEngine(TestNetworkConfig config = FastConfig(), uint64_t seed = 7) {
        engine.reset();
        engine = std::make_unique<rt::Engine>(rt::test::PartEngineConfig({.dataDir = dataDir}));
        engine->AddSystem(std::make_unique<rt::UiSystem>(*engine));
        sdk = engine->AddSystem(std::make_unique<AdsSystem>(*engine, std::move(config), seed));
        engine->time().SetScale(1);
    }

    TestAdNetwork& network() { return sdk->network(); }

    void Frame(double dt = 0.02) {
        engine->Frame(dt);
        SettleNetwork(network());
    }

    void Run(double seconds) {
        for (int i = 0, n = int(seconds / 0.02 + 0.5); i < n; ++i) Frame();
    }
    bool RunUntil(const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit; t += 0.02) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    std::filesystem::path dataDir;
    rt::LogCapture log;
    std::unique_ptr<rt::Engine> engine;
    AdsSystem* sdk = nullptr;
};

}  // namespace ads::test
