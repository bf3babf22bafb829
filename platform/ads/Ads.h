// The advertising SDK the game talks to: request configuration, initialisation,
// run-on-next-update, and the five formats (banner view, interstitial, rewarded,
// rewarded interstitial, app open) with their events. Behind it is the local test
// ad network (TestAdNetwork): loads complete on its worker thread, and every event
// is raised there, so listeners must hand their work to the main thread
// (MobileAds::RunOnNextUpdate) before touching the game.
//
// Advertisements are shared objects; Destroy() releases one at the network and
// removes its listeners, so nothing it does afterwards reaches anyone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/ads/AdTypes.h"

namespace ads {

class TestAdNetwork;

enum class AdState { Idle, Loading, Loaded, Failed, Showing, Shown, Destroyed };
const char* AdStateName(AdState state);

// What every format shares. The network calls the protected hooks on its worker
// thread; each format turns them into its own events.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    Ad(AdFormat format, std::string unitId) : adFormat(format), unit(std::move(unitId)) {}
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    AdFormat format() const { return adFormat; }
    const std::string& unitId() const { return unit; }
    AdState state() const { return current.load(); }
    bool IsLoaded() const { return state() == AdState::Loaded; }
    bool IsDestroyed() const { return state() == AdState::Destroyed; }
    // Releases the advertisement: no event of it is raised after this returns.
    void Destroy();

protected:
    friend class TestAdNetwork;
    void LoadWith(const AdRequest& request);
    void ShowNow();
    virtual void ClearEvents() = 0;
    virtual void Loaded() {}
    virtual void FailedToLoad(const AdError&) {}
    virtual void Presented() {}
    virtual void FailedToPresent(const AdError&) {}
    virtual void Dismissed() {}
    virtual void Impression() {}
    virtual void Paid(const AdValue&) {}
    virtual void EarnedReward(const Reward&) {}

    std::atomic<AdState> current{AdState::Idle};
    std::shared_ptr<TestAdNetwork> network;  // set at the first load

private:
    AdFormat adFormat;
    std::string unit;
};

// The formats that are created first and then loaded: they report loading,
// opening and closing through the same four events.
class LoadedAd : public Ad {
public:
    using Ad::Ad;
    void LoadAd(const AdRequest& request) { LoadWith(request); }

    AdEvent<> OnAdLoaded;
    AdEvent<AdError> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;  // shown (a banner: the player tapped it and its content opens)
    AdEvent<> OnAdClosed;

protected:
    void ClearEvents() override;
    void Loaded() override { OnAdLoaded.Raise(); }
    void FailedToLoad(const AdError& e) override { OnAdFailedToLoad.Raise(e); }
    void Presented() override { OnAdOpening.Raise(); }
    void Dismissed() override { OnAdClosed.Raise(); }
};

class BannerView : public LoadedAd {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    AdSize size() const { return bannerSize; }
    AdPosition position() const { return bannerPosition; }

private:
    AdSize bannerSize;
    AdPosition bannerPosition;
};

class InterstitialAd : public LoadedAd {
public:
    explicit InterstitialAd(std::string unitId) : LoadedAd(AdFormat::Interstitial, std::move(unitId)) {}
    void Show() { ShowNow(); }

    AdEvent<AdError> OnAdFailedToShow;  // a show that did not present (not ready, another on screen, a failure)

protected:
    void ClearEvents() override;
    void FailedToPresent(const AdError& e) override { OnAdFailedToShow.Raise(e); }
};

class RewardedAd : public LoadedAd {
public:
    explicit RewardedAd(std::string unitId) : LoadedAd(AdFormat::Rewarded, std::move(unitId)) {}
    // Shows it, loaded or not: one that is not ready reports OnAdFailedToShow.
    void Show() { ShowNow(); }

    AdEvent<AdError> OnAdFailedToShow;
    AdEvent<Reward> OnUserEarnedReward;  // only when watched to the end

protected:
    void ClearEvents() override;
    void FailedToPresent(const AdError& e) override { OnAdFailedToShow.Raise(e); }
    void EarnedReward(const Reward& r) override { OnUserEarnedReward.Raise(r); }
};

// The full-screen formats loaded by a static call that hands over the ad or an
// error; they report through the three full-screen content events.
template <typename Self> class StaticLoadedAd : public Ad {
public:
    using LoadCallback = std::function<void(std::shared_ptr<Self>, std::optional<AdError>)>;
    using Ad::Ad;

    AdEvent<> OnAdDidPresentFullScreenContent;
    AdEvent<> OnAdDidDismissFullScreenContent;
    AdEvent<AdError> OnAdFailedToPresentFullScreenContent;

protected:
    // `done` runs on the worker thread, once, with the ad (loaded) or an error.
    void StartLoad(const AdRequest& request, LoadCallback done) {
        {
            std::lock_guard lock(loadMutex);
            loadDone = std::move(done);
        }
        LoadWith(request);
    }
    void ClearEvents() override {
        OnAdDidPresentFullScreenContent.Clear();
        OnAdDidDismissFullScreenContent.Clear();
        OnAdFailedToPresentFullScreenContent.Clear();
        std::lock_guard lock(loadMutex);
        loadDone = nullptr;  // a destroyed ad is handed to no one
    }
    void Loaded() override {
        if (auto done = TakeLoadCallback()) done(std::static_pointer_cast<Self>(shared_from_this()), std::nullopt);
    }
    void FailedToLoad(const AdError& e) override {
        if (auto done = TakeLoadCallback()) done(nullptr, e);
    }
    void Presented() override { OnAdDidPresentFullScreenContent.Raise(); }
    void FailedToPresent(const AdError& e) override { OnAdFailedToPresentFullScreenContent.Raise(e); }
    void Dismissed() override { OnAdDidDismissFullScreenContent.Raise(); }

private:
    LoadCallback TakeLoadCallback() {
        std::lock_guard lock(loadMutex);
        return std::exchange(loadDone, nullptr);
    }
    std::mutex loadMutex;
    LoadCallback loadDone;
};

class RewardedInterstitialAd : public StaticLoadedAd<RewardedInterstitialAd> {
public:
    explicit RewardedInterstitialAd(std::string unitId) : StaticLoadedAd(AdFormat::RewardedInterstitial, std::move(unitId)) {}
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback done);
    void Show(std::function<void(Reward)> onReward);

protected:
    void ClearEvents() override;
    void EarnedReward(const Reward& r) override;

private:
    std::mutex rewardMutex;
    std::function<void(Reward)> rewardCallback;
};

class AppOpenAd : public StaticLoadedAd<AppOpenAd> {
public:
    AppOpenAd(std::string unitId, rt::ScreenOrientation orientation)
        : StaticLoadedAd(AdFormat::AppOpen, std::move(unitId)), adOrientation(orientation) {}
    static void Load(const std::string& unitId, rt::ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback done);
    void Show() { ShowNow(); }
    rt::ScreenOrientation orientation() const { return adOrientation; }

    AdEvent<> OnAdDidRecordImpression;
    AdEvent<AdValue> OnAdPaid;

protected:
    void ClearEvents() override;
    void Impression() override { OnAdDidRecordImpression.Raise(); }
    void Paid(const AdValue& v) override { OnAdPaid.Raise(v); }

private:
    rt::ScreenOrientation adOrientation;
};

// The SDK's entry points. They reach the network of the current engine's
// AdsSystem; RunOnNextUpdate may be called from any thread.
class MobileAds {
public:
    // Kept for the other mobile platform's behaviour; the test network records it.
    static void SetiOSAppPauseOnBackground(bool pause);
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    // `done` runs on the worker thread once every adapter has reported.
    static void Initialize(std::function<void(const InitializationStatus&)> done);
    // `action` runs on the main thread at the start of the next frame.
    static void RunOnNextUpdate(std::function<void()> action);
    // Opens the ad inspector page of the developer overlay; `closed` runs (on the
    // main thread) when the overlay is closed again, with an error when there is
    // no overlay to show it in.
    static void OpenAdInspector(std::function<void(std::optional<AdError>)> closed);
};

}  // namespace ads
