/*
 * Ties the ad network to the engine's main thread. The constructor publishes the engine's queue in
 * liveQueue, Post feeds it from any thread under liveMutex, and the destructor withdraws it.
 * PollInput ticks the network and watches for the overlay to close, which ends an inspector
 * session begun by OpenInspector.
 */
#include "platform/ads/AdsSystem.h"

#include <mutex>

#include "platform/runtime/ui/DevOverlay.h"

namespace ads {

namespace {
constexpr const char* kInspectorPage = "Ad inspector";
// The queue of the engine whose ads system lives; the network's worker posts to it.
std::mutex liveMutex;
rt::MainThreadQueue* liveQueue = nullptr;
}  // namespace

AdsSystem::AdsSystem(rt::Engine& e, TestNetworkConfig config, uint64_t seed)
    : engine(e),
      net(std::make_shared<TestAdNetwork>(e, std::move(config), seed)),
      mainThreadId(std::this_thread::get_id()) {
    std::lock_guard lock(liveMutex);
    liveQueue = &engine.mainThread();
}

AdsSystem::~AdsSystem() {
    // Stopped while liveMutex is free, because a callback on the worker thread may need that lock
    // in Post.
    net->Stop();
    if (pageAdded)
        if (rt::DevOverlay* overlay = engine.GetSystem<rt::DevOverlay>()) overlay->RemovePage(kInspectorPage);
    std::lock_guard lock(liveMutex);
    // A system built later may have published its own queue; that one stays.
    if (liveQueue == &engine.mainThread()) liveQueue = nullptr;
}

AdsSystem* AdsSystem::Get() { return rt::Engine::HasCurrent() ? rt::Engine::Current().GetSystem<AdsSystem>() : nullptr; }

bool AdsSystem::Post(std::function<void()> work) {
    // Posting under the lock: the engine's queue cannot go away meanwhile.
    std::lock_guard lock(liveMutex);
    if (!liveQueue) return false;
    liveQueue->Post(std::move(work));
    return true;
}

void AdsSystem::OpenInspector(std::function<void(std::optional<AdError>)> closed) {
    rt::DevOverlay* overlay = engine.GetSystem<rt::DevOverlay>();
    if (!overlay) {
        // Posted rather than called, so `closed` does not run before OpenInspector has returned to
        // a main-thread caller.
        engine.mainThread().Post([closed = std::move(closed)] {
            if (closed) closed(AdError{1, "There is no developer overlay to show the ad inspector in."});
        });
        return;
    }
    AddInspectorPage(*overlay);
    overlay->OpenPage(kInspectorPage);
    inspectorShown = true;
    inspectorClosed = std::move(closed);
}

void AdsSystem::AddInspectorPage(rt::DevOverlay& overlay) {
    if (pageAdded) return;
    // Weak, so the overlay's page does not keep the network alive; once it is gone the page has no
    // lines.
    std::weak_ptr<TestAdNetwork> weak = net;
    overlay.AddPage(kInspectorPage, [weak] {
        const auto n = weak.lock();
        return n ? n->InspectorLines() : std::vector<std::string>{};
    });
    pageAdded = true;
}

void AdsSystem::PollInput() {
    rt::DevOverlay* overlay = engine.GetSystem<rt::DevOverlay>();
    if (overlay) AddInspectorPage(*overlay);
    if (inspectorShown && overlay && !overlay->visible()) {
        // Cleared before the call, so that `closed` may open the inspector again without its new
        // request being wiped.
        inspectorShown = false;
        if (auto closed = std::move(inspectorClosed)) closed(std::nullopt);
    }
    net->Tick(engine.time().unscaledTime, engine.application().headless);
}

}  // namespace ads
