// The advertising SDK inside the engine: owns the test ad network and the queue
// of work handed to the main thread, runs that queue at the start of every frame,
// drives the creatives on screen, and adds the ad inspector page to the developer
// overlay.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ads/MainThreadQueue.h"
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
    // The queue of the live ads system, from any thread; null when there is none.
    static std::shared_ptr<MainThreadPoster> MainThread();

    TestAdNetwork& network() { return *net; }
    const std::shared_ptr<TestAdNetwork>& networkShared() const { return net; }
    FrameQueue& queue() { return *work; }
    std::thread::id mainThread() const { return mainThreadId; }

    void OpenInspector(std::function<void(std::optional<AdError>)> closed);
    bool inspectorOpen() const { return inspectorShown; }

    void PollInput() override;

private:
    void AddInspectorPage(rt::DevOverlay& overlay);

    rt::Engine& engine;
    std::shared_ptr<FrameQueue> work;
    std::shared_ptr<TestAdNetwork> net;
    std::thread::id mainThreadId;
    bool pageAdded = false;
    bool inspectorShown = false;
    std::function<void(std::optional<AdError>)> inspectorClosed;
};

// The folder-relative default of the test network's settings.
inline constexpr const char* kTestNetworkConfigPath = "ads/test-network.json";

}  // namespace ads
