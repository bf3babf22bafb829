#include "platform/ads/AdsSystem.h"

#include <mutex>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/ui/DevOverlay.h"

namespace ads {

namespace {
constexpr const char* kInspectorPage = "Ad inspector";
std::mutex liveMutex;
std::weak_ptr<FrameQueue> liveQueue;
}  // namespace

AdsSystem::AdsSystem(rt::Engine& e, TestNetworkConfig config, uint64_t seed)
    : engine(e),
      work(std::make_shared<FrameQueue>()),
      net(std::make_shared<TestAdNetwork>(std::move(config), seed)),
      mainThreadId(std::this_thread::get_id()) {
    std::lock_guard lock(liveMutex);
    liveQueue = work;
}

AdsSystem::~AdsSystem() {
    net->Stop();
    if (pageAdded)
        if (rt::DevOverlay* overlay = engine.GetSystem<rt::DevOverlay>()) overlay->RemovePage(kInspectorPage);
    std::lock_guard lock(liveMutex);
    if (liveQueue.lock() == work) liveQueue.reset();
}

AdsSystem* AdsSystem::Get() { return rt::Engine::HasCurrent() ? rt::Engine::Current().GetSystem<AdsSystem>() : nullptr; }

std::shared_ptr<MainThreadPoster> AdsSystem::MainThread() {
    std::lock_guard lock(liveMutex);
    return liveQueue.lock();
}

void AdsSystem::OpenInspector(std::function<void(std::optional<AdError>)> closed) {
    rt::DevOverlay* overlay = engine.GetSystem<rt::DevOverlay>();
    if (!overlay) {
        work->Post([closed = std::move(closed)] {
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
        inspectorShown = false;
        if (auto closed = std::move(inspectorClosed)) closed(std::nullopt);
    }
    work->RunPending();
    net->Tick(engine.time().unscaledTime, rt::Application::isHeadless());
}

}  // namespace ads
