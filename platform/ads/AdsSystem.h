// The advertising SDK inside the engine: owns the test ad network, hands the SDK's
// run-on-next-update work to the engine's main-thread queue, drives the creatives
// on screen, and adds the ad inspector page to the developer overlay.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ads/TestAdNetwork.h"
#include "platform/runtime/core/Engine.h"

namespace rt {
class DevOverlay;
}

namespace ads {

class AdsSystem : public rt::EngineSystem {
public:
    AdsSystem(rt::Engine& engine, TestNetworkConfig config, uint64_t seed);
    ~AdsSystem() override;

    // The ads system of the current engine, or null.
    static AdsSystem* Get();
    // Hands `work` to the main thread of the live ads system's engine, from any
    // thread; false (and nothing runs) when there is none.
    static bool Post(std::function<void()> work);

    TestAdNetwork& network() { return *net; }
    const std::shared_ptr<TestAdNetwork>& networkShared() const { return net; }
    std::thread::id mainThread() const { return mainThreadId; }

    void OpenInspector(std::function<void(std::optional<AdError>)> closed);

    void PollInput() override;

private:
    void AddInspectorPage(rt::DevOverlay& overlay);

    rt::Engine& engine;
    std::shared_ptr<TestAdNetwork> net;
    std::thread::id mainThreadId;
    bool pageAdded = false;
    bool inspectorShown = false;
    std::function<void(std::optional<AdError>)> inspectorClosed;
};

// The folder-relative default of the test network's settings.
inline constexpr const char* kTestNetworkConfigPath = "ads/test-network.json";

}  // namespace ads
