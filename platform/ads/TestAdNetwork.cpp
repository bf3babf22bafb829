/*
 * Simulates an ad network on the local machine. Load and Show settle each outcome at once with
 * seeded draws, then hand the ad's callbacks to a queue of tasks sorted by due time. A worker
 * thread drains that queue; in the browser build Tick does it. One full-screen ad at most lives in
 * `screen`, from ShowCreative until CloseCreative, Released or Stop, while SyncBanners matches
 * banner views to the loaded ads each tick. taskMutex guards the queue and its two flags, and
 * nothing else.
 */
#include "platform/ads/TestAdNetwork.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/ads/TestCreative.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Text.h"

namespace ads {

namespace {
// Load drops the oldest record beyond this number, so the log stays bounded and RequestCount sees
// at most the latest 50 requests.
constexpr size_t kRequestsKept = 50;

std::string Describe(const AdRequest& request) {
    std::string out = "keywords [";
    for (size_t i = 0; i < request.keywords.size(); ++i) out += (i ? ", " : "") + request.keywords[i];
    out += "], extras {";
    bool first = true;
    for (const auto& [key, value] : request.extras) {
        out += fmt::format("{}{}={}", first ? "" : ", ", key, value);
        first = false;
    }
    return out + "}";
}

// Both the countdown's wording and the payout ask this, so the text on screen and the reward agree
// on which formats pay.
bool Rewards(AdFormat format) { return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial; }
}  // namespace

TestAdNetwork::TestAdNetwork(rt::Engine& engine, TestNetworkConfig config, uint64_t seed)
    : home(&engine), settings(std::move(config)), random(seed) {
#ifndef __EMSCRIPTEN__
    // Started in the body, when the mutex, the condition variable and the task map that WorkerLoop
    // uses are already constructed.
    worker = std::thread([this] { WorkerLoop(); });
#endif
}

// Stop may have run before: a second run finds nothing to join, close or clear.
TestAdNetwork::~TestAdNetwork() { Stop(); }

void TestAdNetwork::Stop() {
    {
        std::lock_guard lock(taskMutex);
        // Set under the mutex, so the worker cannot miss it between testing the flag and going to
        // sleep.
        stopping = true;
        tasks.clear();
    }
    wake.notify_all();
    // A task that is already running finishes first. The mutex must be free here, because
    // WorkerLoop takes it again before it can see `stopping` and return.
    if (worker.joinable()) worker.join();
    // The creatives are objects of the engine and end with it.
    screen.reset();
    banners.clear();
    // From here on ShowCreative and SyncBanners return at once, so no new objects are built in an
    // engine that is ending.
    home = nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Worker thread
// ---------------------------------------------------------------------------

void TestAdNetwork::RunOnWorker(std::function<void()> task, double delaySeconds) {
    // A negative delay counts as zero. The steady clock is used, so a change of the system's time
    // neither hurries nor holds back a task.
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::max(0.0, delaySeconds)));
    {
        std::lock_guard lock(taskMutex);
        if (stopping) return;
        // A multimap inserts an equal key after those already there, which keeps tasks of the same
        // due time in the order given.
        tasks.emplace(due, std::move(task));
    }
    // Needed even when the worker is already waiting on a later task, since the new one may be due
    // sooner.
    wake.notify_all();
}

// The lock is held whenever the queue is examined and released while waiting or running a task.
// Every wake-up returns to the top of the loop, so a stray wake, an earlier task and a stop are
// all handled by the same tests.
void TestAdNetwork::WorkerLoop() {
    std::unique_lock lock(taskMutex);
    while (!stopping) {
        if (tasks.empty()) {
            wake.wait(lock);
            continue;
        }
        // A copy, because the wait releases the lock and Stop may clear the map meanwhile, which
        // would leave a reference dangling.
        const auto due = tasks.begin()->first;
        if (Clock::now() < due) {
            wake.wait_until(lock, due);
            continue;
        }
        auto task = std::move(tasks.begin()->second);
        tasks.erase(tasks.begin());
        running = true;
        // The task runs unlocked, so it may call RunOnWorker itself; with the lock held that would
        // deadlock.
        lock.unlock();
        task();
        lock.lock();
        running = false;
    }
}

// The browser build has no threads: the tasks that are due run on the main thread
// at the start of each tick, in the order the worker would run them.
void TestAdNetwork::RunDueTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(taskMutex);
            if (stopping || tasks.empty() || Clock::now() < tasks.begin()->first) return;
            task = std::move(tasks.begin()->second);
            tasks.erase(tasks.begin());
        }
        // Run outside the lock for the same reason as on the worker. The clock is read again for
        // each task, so one that is posted with no delay by this task still runs in this pass.
        task();
    }
}

size_t TestAdNetwork::InFlight() {
    std::lock_guard lock(taskMutex);
    // The running task has already left the map, so it is added here: two waiting and one running
    // give 3.
    return tasks.size() + (running ? 1 : 0);
}

// The shift keeps the top 53 bits, which a double holds exactly, and the factor is 2^-53. The
// result is at least 0 and below 1, so `Draw() < rate` never holds for a rate of 0 and holds each
// time for a rate of 1.
double TestAdNetwork::Draw() { return double(random() >> 11) * 0x1.0p-53; }

// ---------------------------------------------------------------------------
// [SECTION] Initialisation and loads
// ---------------------------------------------------------------------------

void TestAdNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
    InitializationStatus status;
    for (const TestAdapterConfig& a : settings.adapters)
        status.adapters.emplace_back(a.name, a.ready ? AdapterState::Ready : AdapterState::NotReady);
    // Set at the call, so the inspector reads "initialised" before `done` has run, initLatency
    // seconds later.
    initialised = true;
    RunOnWorker([status, done = std::move(done)] { done(status); }, settings.initLatency);
}

void TestAdNetwork::Load(const std::shared_ptr<Ad>& ad, const AdRequest& request) {
    if (ad->IsDestroyed()) return;
    const TestFormatConfig& format = settings.Format(int(ad->format()));
    // Drawn now and not in the task, so the same seed and order of calls give the same fills
    // whatever the latencies are.
    const bool filled = Draw() < double(format.fillRate);
    requestLog.push_back({ad->format(), ad->unitId(), request, filled});
    if (requestLog.size() > kRequestsKept) requestLog.pop_front();
    if (std::find_if(known.begin(), known.end(), [&](const auto& w) { return w.lock() == ad; }) == known.end())
        known.push_back(ad);
    // Must come before the task is queued: with a short latency the worker could otherwise set
    // Loaded first and have it overwritten.
    ad->current = AdState::Loading;
    // The load holds the ad: one loaded by a static call has no other owner yet.
    RunOnWorker(
        [a = ad, filled] {
            // The game may destroy the ad while the load is waiting. Below, the state changes
            // before the callback, so a handler sees the new one.
            if (a->IsDestroyed()) return;
            if (filled) {
                a->current = AdState::Loaded;
                a->Loaded();
            } else {
                a->current = AdState::Failed;
                a->FailedToLoad({kErrorNoFill, "No fill."});
            }
        },
        format.latency);
}

size_t TestAdNetwork::RequestCount(AdFormat format) const {
    return size_t(std::count_if(requestLog.begin(), requestLog.end(), [&](const auto& r) { return r.format == format; }));
}

// ---------------------------------------------------------------------------
// [SECTION] Showing, the creative on screen, banners
// ---------------------------------------------------------------------------

void TestAdNetwork::Show(const std::shared_ptr<Ad>& ad) {
    // The tests run in this order and stop at the first refusal, so the random draw is used up
    // only by an ad that is loaded and finds the screen free.
    std::optional<AdError> refused;
    // A banner opens its full-screen content from the loaded state as well.
    if (!ad->IsLoaded()) refused = AdError{kErrorNotReady, "The ad is not ready to be shown."};
    else if (screen) refused = AdError{kErrorAlreadyShowing, "Another full-screen ad is already showing."};
    else if (Draw() < double(settings.Format(int(ad->format())).showFailureRate))
        refused = AdError{kErrorShowFailed, "The ad failed to show."};
    std::weak_ptr<Ad> weak = ad;
    if (refused) {
        rt::log::Info("Ads: {} {} not shown: {}", AdFormatName(ad->format()), ad->unitId(), refused->message);
        RunOnWorker([weak, error = *refused] {
            if (const auto a = weak.lock(); a && !a->IsDestroyed()) a->FailedToPresent(error);
        });
        return;
    }
    ShowCreative(ad);
    const AdValue paid{settings.paidValueMicros, settings.currencyCode};
    RunOnWorker([weak, paid] {
        const auto a = weak.lock();
        if (!a || a->IsDestroyed()) return;
        a->Presented();
        a->Impression();
        a->Paid(paid);
    });
}

void TestAdNetwork::ShowCreative(const std::shared_ptr<Ad>& ad) {
    if (!home) return;
    // A banner stays loaded, so it can be tapped and opened again after its content closes.
    if (ad->format() != AdFormat::Banner) ad->current = AdState::Showing;
    // The close button holds the network weakly, so a click after the network is gone does
    // nothing. This needs the network to be owned by a shared_ptr.
    std::weak_ptr<TestAdNetwork> self = weak_from_this();
    FullScreenCreative built = BuildFullScreenCreative(*home, ad->format(), ad->unitId(), [self] {
        if (const auto n = self.lock()) n->CloseCreative();
    });
    screen = Screen{ad, -1, built.root, built.close, built.countdown};
}

void TestAdNetwork::CloseCreative() {
    if (!screen) return;
    Screen closing = std::move(*screen);
    // Emptied before anything else happens, so a repeated call returns early; `closing` keeps the
    // ad alive until the end.
    screen.reset();
    if (closing.root && home) home->Destroy(closing.root.Get());
    const std::shared_ptr<Ad>& ad = closing.ad;
    // With displayTime 5 and a first tick at 10, closing at 15 counts as watched and at 13 does
    // not. The 1e-6 absorbs rounding, and a creative closed before its first tick (shownAt -1)
    // never counts.
    const bool watched = closing.shownAt >= 0 && lastNow - closing.shownAt >= double(settings.displayTime) - 1e-6;
    if (ad->format() != AdFormat::Banner && !ad->IsDestroyed()) ad->current = AdState::Shown;
    // The network reports the close even when the game has let go of the ad.
    const bool reward = watched && Rewards(ad->format());
    RunOnWorker([a = ad, reward, late = settings.rewardAfterClose] {
        if (a->IsDestroyed()) return;
        if (reward && !late) a->EarnedReward(Reward{});
        a->Dismissed();
        // Tested again because the Dismissed handler may have destroyed the ad.
        if (reward && late && !a->IsDestroyed()) a->EarnedReward(Reward{});
    });
}

rt::GameObject* TestAdNetwork::creative() const { return screen ? screen->root.Get() : nullptr; }

void TestAdNetwork::Released(Ad& ad) {
    // The creative of a destroyed advertisement leaves at once, without events.
    if (screen && screen->ad.get() == &ad) {
        if (screen->root && home) home->Destroy(screen->root.Get());
        // This may drop the last owner of the ad, so `ad` must not be used after it.
        screen.reset();
    }
    // Takes the banner view away now and not at the next tick, provided the ad already counts as
    // destroyed or has expired.
    SyncBanners();
}

void TestAdNetwork::Tick(double now, bool headless) {
#ifdef __EMSCRIPTEN__
    RunDueTasks();
#endif
    // Stored before the headless close below, which measures the watched time from it.
    lastNow = now;
    if (screen) {
        if (screen->shownAt < 0) screen->shownAt = now;
        const double shown = now - screen->shownAt;
        if (screen->close && !screen->close->activeSelf() && shown >= double(settings.closeAfter) - 1e-6)
            screen->close->SetActive(true);
        if (screen->countdown) {
            // Rounded up for display: 4.2 seconds left reads as 5, and the final text appears only
            // once nothing is left.
            const double left = double(settings.displayTime) - shown;
            if (Rewards(screen->ad->format()))
                screen->countdown->text = left > 0 ? fmt::format("Reward in {} s", int(std::ceil(left))) : "Reward earned";
            else
                screen->countdown->text = left > 0 ? fmt::format("Ad ends in {} s", int(std::ceil(left))) : "";
        }
        // Has to stay last in this block, since it empties `screen`. It uses the same limit as the
        // watched test, so a headless run earns its rewards.
        if (headless && shown >= double(settings.displayTime) - 1e-6) CloseCreative();
    }
    SyncBanners();
}

void TestAdNetwork::SyncBanners() {
    if (!home) return;
    // Banners that were destroyed leave the screen; loaded ones appear.
    for (auto it = banners.begin(); it != banners.end();) {
        const auto ad = it->ad.lock();
        // A view that something else destroyed is dropped here too, and is built anew below if its
        // ad is still loaded.
        if (!ad || ad->IsDestroyed() || !it->root) {
            if (it->root && home) home->Destroy(it->root.Get());
            it = banners.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& weak : known) {
        const auto ad = weak.lock();
        if (!ad || ad->format() != AdFormat::Banner || !ad->IsLoaded()) continue;
        if (std::any_of(banners.begin(), banners.end(), [&](const auto& b) { return b.ad.lock() == ad; })) continue;
        // The cast relies on the format test above: an ad of the Banner format must be a
        // BannerView.
        auto* view = static_cast<BannerView*>(ad.get());
        std::weak_ptr<TestAdNetwork> self = weak_from_this();
        std::weak_ptr<Ad> tapped = ad;
        rt::GameObject* root = BuildBannerView(*home, ad->unitId(), view->size(), view->position(), [self, tapped] {
            const auto n = self.lock();
            const auto a = tapped.lock();
            if (n && a) n->Show(a);
        });
        banners.push_back({ad, root});
    }
    // Forgets ads that nobody owns any more, so the list does not grow with every load.
    std::erase_if(known, [](const auto& w) { return w.expired(); });
}

// ---------------------------------------------------------------------------
// [SECTION] Inspector
// ---------------------------------------------------------------------------

std::vector<std::string> TestAdNetwork::InspectorLines() const {
    std::vector<std::string> out;
    out.push_back(fmt::format("Test ad network: {}", initialised ? "initialised" : "not initialised"));
    std::string devices;
    for (const auto& d : requestConfig.testDeviceIds) devices += (devices.empty() ? "" : ", ") + d;
    out.push_back("Test devices: " + (devices.empty() ? std::string("none") : devices));
    for (const TestAdapterConfig& a : settings.adapters)
        out.push_back(fmt::format("Adapter {}: {}", a.name, a.ready ? "ready" : "not ready"));
    out.push_back("Advertisements:");
    for (const auto& weak : known)
        if (const auto ad = weak.lock())
            out.push_back(fmt::format("  {} {}: {}", AdFormatName(ad->format()), ad->unitId(), AdStateName(ad->state())));
    out.push_back(screen ? fmt::format("On screen: {} {}", AdFormatName(screen->ad->format()), screen->ad->unitId())
                         : std::string("On screen: nothing"));
    out.push_back("Last requests:");
    // The last 12 requests: with 50 kept it starts at index 38. The test keeps the unsigned
    // subtraction from wrapping below zero.
    const size_t first = requestLog.size() > 12 ? requestLog.size() - 12 : 0;
    for (size_t i = first; i < requestLog.size(); ++i) {
        const RequestRecord& r = requestLog[i];
        out.push_back(fmt::format("  {} {}: {} ({})", AdFormatName(r.format), r.unitId, Describe(r.request),
                                  r.filled ? "filled" : "no fill"));
    }
    return out;
}

}  // namespace ads
