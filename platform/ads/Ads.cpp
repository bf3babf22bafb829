/*
 * Carries calls on the public ad classes to the test network of the running engine. Loads and
 * shows pass through LoadWith and ShowNow, which look the network up on first use and hand it a
 * shared pointer to the ad; results come back through the ad's virtual hooks. MobileAds looks the
 * network up afresh on each call for its settings and initialisation, and reaches AdsSystem
 * directly for posted work and the inspector.
 */
#include "platform/ads/Ads.h"

#include "platform/ads/AdsSystem.h"
#include "platform/runtime/core/Log.h"

namespace ads {

namespace {
// The network of the current engine; null (with an error line) without an ads system.
std::shared_ptr<TestAdNetwork> CurrentNetwork(const char* operation) {
    if (AdsSystem* sdk = AdsSystem::Get()) return sdk->networkShared();
    rt::log::Error("Ads: {} without an ads system in the engine", operation);
    return nullptr;
}
}  // namespace

const char* AdStateName(AdState state) {
    switch (state) {
        case AdState::Idle: return "idle";
        case AdState::Loading: return "loading";
        case AdState::Loaded: return "loaded";
        case AdState::Failed: return "failed to load";
        case AdState::Showing: return "on screen";
        case AdState::Shown: return "shown";
        case AdState::Destroyed: return "destroyed";
    }
    return "?";
}

// ---------------------------------------------------------------------------
// Every format
// ---------------------------------------------------------------------------

void Ad::Destroy() {
    if (IsDestroyed()) return;
    // Marked before ClearEvents, which can wait for a handler still running on the worker thread.
    // An ad that was never loaded or shown has no network, so there is nothing to release.
    current = AdState::Destroyed;
    ClearEvents();
    if (network) network->Released(*this);
}

void Ad::LoadWith(const AdRequest& request) {
    // The first network found is kept, so later loads and shows of this ad stay with it.
    // shared_from_this needs an ad already owned by a shared pointer; on a plain local object it
    // throws.
    if (!network) network = CurrentNetwork("a load");
    if (network) network->Load(shared_from_this(), request);
}

void Ad::ShowNow() {
    if (!network) network = CurrentNetwork("a show");
    if (network) network->Show(shared_from_this());
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : LoadedAd(AdFormat::Banner, std::move(unitId)), bannerSize(size), bannerPosition(position) {}

void LoadedAd::ClearEvents() {
    OnAdLoaded.Clear();
    OnAdFailedToLoad.Clear();
    OnAdOpening.Clear();
    OnAdClosed.Clear();
}

void InterstitialAd::ClearEvents() {
    // Each level empties only the lists it declares, so an override that skipped its base would
    // leave handlers attached after Destroy.
    LoadedAd::ClearEvents();
    OnAdFailedToShow.Clear();
}

void RewardedAd::ClearEvents() {
    LoadedAd::ClearEvents();
    OnAdFailedToShow.Clear();
    OnUserEarnedReward.Clear();
}

// ---------------------------------------------------------------------------
// Formats loaded by a static call
// ---------------------------------------------------------------------------

void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback done) {
    std::make_shared<RewardedInterstitialAd>(unitId)->StartLoad(request, std::move(done));
}

void RewardedInterstitialAd::Show(std::function<void(Reward)> onReward) {
    {
        std::lock_guard lock(rewardMutex);
        // Stored before ShowNow, so the callback is in place when the reward comes in on the
        // worker thread.
        rewardCallback = std::move(onReward);
    }
    ShowNow();
}

void RewardedInterstitialAd::EarnedReward(const Reward& r) {
    std::function<void(Reward)> callback;
    {
        std::lock_guard lock(rewardMutex);
        // Copied under the lock and called outside it: rewardMutex is not recursive, so a callback
        // that shows or destroys this same ad would otherwise lock it twice.
        callback = rewardCallback;
    }
    if (callback) callback(r);
}

void RewardedInterstitialAd::ClearEvents() {
    StaticLoadedAd::ClearEvents();
    std::lock_guard lock(rewardMutex);
    rewardCallback = nullptr;
}

void AppOpenAd::Load(const std::string& unitId, rt::ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback done) {
    std::make_shared<AppOpenAd>(unitId, orientation)->StartLoad(request, std::move(done));
}

void AppOpenAd::ClearEvents() {
    StaticLoadedAd::ClearEvents();
    OnAdDidRecordImpression.Clear();
    OnAdPaid.Clear();
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    if (const auto n = CurrentNetwork("the pause setting")) n->SetPauseOnBackground(pause);
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    if (const auto n = CurrentNetwork("the request configuration")) n->SetRequestConfiguration(configuration);
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
    if (const auto n = CurrentNetwork("initialisation")) n->Initialize(std::move(done));
}

void MobileAds::RunOnNextUpdate(std::function<void()> action) {
    if (!AdsSystem::Post(std::move(action))) rt::log::Error("Ads: work for the next update without an ads system");
}

void MobileAds::OpenAdInspector(std::function<void(std::optional<AdError>)> closed) {
    // Without an ads system there is no queue to post to, so `closed` runs inside this call.
    if (AdsSystem* sdk = AdsSystem::Get()) sdk->OpenInspector(std::move(closed));
    else if (closed) closed(AdError{1, "There is no ads system to inspect."});
}

}  // namespace ads
