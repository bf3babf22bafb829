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
// A load callback runs once; destroying the ad (on the main thread) drops it.
template <typename F> F TakeLoadCallback(std::mutex& mutex, F& callback) {
    std::lock_guard lock(mutex);
    return std::exchange(callback, nullptr);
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
    current = AdState::Destroyed;
    ClearEvents();
    if (network) network->Released(*this);
}

void Ad::LoadWith(const AdRequest& request) {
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

void RewardedAd::ClearEvents() {
    LoadedAd::ClearEvents();
    OnAdFailedToShow.Clear();
    OnUserEarnedReward.Clear();
}

// ---------------------------------------------------------------------------
// Formats loaded by a static call
// ---------------------------------------------------------------------------

void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback done) {
    auto ad = std::make_shared<RewardedInterstitialAd>(unitId);
    ad->loadDone = std::move(done);
    ad->LoadWith(request);
}

void RewardedInterstitialAd::Loaded() {
    // The callback hands the ad over once; it keeps no reference to it.
    if (auto done = TakeLoadCallback(rewardMutex, loadDone))
        done(std::static_pointer_cast<RewardedInterstitialAd>(shared_from_this()), std::nullopt);
}

void RewardedInterstitialAd::FailedToLoad(const AdError& e) {
    if (auto done = TakeLoadCallback(rewardMutex, loadDone)) done(nullptr, e);
}

void RewardedInterstitialAd::Show(std::function<void(Reward)> onReward) {
    {
        std::lock_guard lock(rewardMutex);
        rewardCallback = std::move(onReward);
    }
    ShowNow();
}

void RewardedInterstitialAd::EarnedReward(const Reward& r) {
    std::function<void(Reward)> callback;
    {
        std::lock_guard lock(rewardMutex);
        callback = rewardCallback;
    }
    if (callback) callback(r);
}

void RewardedInterstitialAd::ClearEvents() {
    OnAdDidPresentFullScreenContent.Clear();
    OnAdDidDismissFullScreenContent.Clear();
    OnAdFailedToPresentFullScreenContent.Clear();
    std::lock_guard lock(rewardMutex);
    rewardCallback = nullptr;
    loadDone = nullptr;
}

void AppOpenAd::Load(const std::string& unitId, rt::ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback done) {
    auto ad = std::make_shared<AppOpenAd>(unitId, orientation);
    ad->loadDone = std::move(done);
    ad->LoadWith(request);
}

void AppOpenAd::Loaded() {
    if (auto done = TakeLoadCallback(loadMutex, loadDone))
        done(std::static_pointer_cast<AppOpenAd>(shared_from_this()), std::nullopt);
}

void AppOpenAd::FailedToLoad(const AdError& e) {
    if (auto done = TakeLoadCallback(loadMutex, loadDone)) done(nullptr, e);
}

void AppOpenAd::ClearEvents() {
    OnAdDidPresentFullScreenContent.Clear();
    OnAdDidDismissFullScreenContent.Clear();
    OnAdFailedToPresentFullScreenContent.Clear();
    OnAdDidRecordImpression.Clear();
    OnAdPaid.Clear();
    std::lock_guard lock(loadMutex);
    loadDone = nullptr;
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
    if (AdsSystem* sdk = AdsSystem::Get()) sdk->OpenInspector(std::move(closed));
    else if (closed) closed(AdError{1, "There is no ads system to inspect."});
}

}  // namespace ads
