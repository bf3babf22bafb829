// The local test ad network behind the SDK. It behaves like a real one in the ways
// the game must cope with: adapters that report ready or not, requests that go
// unfilled, loads that take time and complete on a worker thread, shows that fail,
// and one full-screen advertisement on screen at a time. Draws are made from a
// generator seeded with the game's seed, on the main thread, in request order.
//
// Full-screen creatives are interface objects kept across scene loads ("TestAd",
// its close control "TestAd/Close" after closeAfter seconds); a banner is
// "TestBanner/Banner", drawn at its edge in its size. Headless runs close a
// creative after displayTime; rewarded formats pay only when watched that long.
//
// [SECTION] Worker thread
// [SECTION] Initialisation and loads
// [SECTION] Showing, the creative on screen, banners
// [SECTION] Inspector
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ads/TestNetworkConfig.h"
#include "platform/runtime/core/Handle.h"

namespace rt {
class Engine;
class GameObject;
class Text;
}  // namespace rt

namespace ads {

class TestAdNetwork : public std::enable_shared_from_this<TestAdNetwork> {
public:
    // The engine whose objects the creatives are (the ads system's).
    TestAdNetwork(rt::Engine& engine, TestNetworkConfig config, uint64_t seed);
    ~TestAdNetwork();
    TestAdNetwork(const TestAdNetwork&) = delete;
    TestAdNetwork& operator=(const TestAdNetwork&) = delete;

    const TestNetworkConfig& config() const { return settings; }
    // Changes how the network behaves from the next request or show on (tests).
    TestNetworkConfig& Configure() { return settings; }
    // Ends the worker; tasks not yet run are dropped.
    void Stop();

    // ---- [SECTION] Worker thread
    // Runs `task` on the worker thread after `delaySeconds` of real time; tasks due
    // at the same moment run in the order they were given.
    void RunOnWorker(std::function<void()> task, double delaySeconds = 0);
    std::thread::id workerThread() const { return worker.get_id(); }
    // Tasks given to the worker that have not finished yet.
    size_t InFlight();

    // ---- [SECTION] Initialisation and loads (main thread)
    void SetRequestConfiguration(const RequestConfiguration& configuration) { requestConfig = configuration; }
    const RequestConfiguration& requestConfiguration() const { return requestConfig; }
    void SetPauseOnBackground(bool pause) { pauseOnBackground = pause; }
    void Initialize(std::function<void(const InitializationStatus&)> done);
    void Load(const std::shared_ptr<Ad>& ad, const AdRequest& request);

    struct RequestRecord {
        AdFormat format;
        std::string unitId;
        AdRequest request;
        bool filled = false;
    };
    // Every request so far (the inspector shows the last ones), oldest first.
    const std::deque<RequestRecord>& requests() const { return requestLog; }
    size_t RequestCount(AdFormat format) const;

    // ---- [SECTION] Showing (main thread)
    // Presents `ad`, or reports a failure to present when it is not loaded, when
    // another full-screen advertisement is on screen, or by the configured rate.
    void Show(const std::shared_ptr<Ad>& ad);
    // The player pressed the close control (or a headless run's time is up).
    void CloseCreative();
    // The advertisement on screen, or null.
    const Ad* onScreen() const { return screen ? screen->ad.get() : nullptr; }
    rt::GameObject* creative() const;
    // A destroyed advertisement: its creative or banner view leaves the screen.
    void Released(Ad& ad);
    // Per frame: the close control, headless closing, the reward countdown and
    // the banner views. `now` is unscaled time.
    void Tick(double now, bool headless);

    // ---- [SECTION] Inspector
    std::vector<std::string> InspectorLines() const;

private:
    void WorkerLoop();
    void RunDueTasks();  // the browser's stand-in for the worker (see Tick)
    double Draw();  // 0..1 from the seeded generator
    void SyncBanners();
    void ShowCreative(const std::shared_ptr<Ad>& ad);

    rt::Engine* home;  // null once stopped: the engine is going
    TestNetworkConfig settings;
    std::mt19937_64 random;
    RequestConfiguration requestConfig;
    bool pauseOnBackground = false;
    bool initialised = false;
    std::deque<RequestRecord> requestLog;
    std::vector<std::weak_ptr<Ad>> known;  // every advertisement that was loaded

    struct Screen {
        std::shared_ptr<Ad> ad;
        double shownAt = -1;  // unscaled time; -1 until the first tick
        rt::Ref<rt::GameObject> root;
        rt::Ref<rt::GameObject> close;
        rt::Ref<rt::Text> countdown;
    };
    std::optional<Screen> screen;
    double lastNow = 0;
    struct BannerShown {
        std::weak_ptr<Ad> ad;
        rt::Ref<rt::GameObject> root;
    };
    std::vector<BannerShown> banners;

    using Clock = std::chrono::steady_clock;
    std::mutex taskMutex;
    std::condition_variable wake;
    std::multimap<Clock::time_point, std::function<void()>> tasks;
    bool stopping = false;
    bool running = false;  // the worker is inside a task
    std::thread worker;
};

}  // namespace ads
