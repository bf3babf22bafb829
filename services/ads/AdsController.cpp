/*
 * Loads and shows AdMob banner, interstitial, rewarded, rewarded interstitial and app-open ads for
 * the one controller instance that is kept. Start copies the settings, then initialises the SDK,
 * and each adapter that reports ready leads to AllRequestAds. The full-screen Show methods check
 * their switches and share one claim on the screen, fullScreenAd, which the ad's close or failure
 * gives back. SDK reports are queued with RunOnNextUpdate so that controller state changes on the
 * main thread, and handlers built by Relay drop reports from ads that are gone.
 */
#include "services/ads/AdsController.h"

#include <fmt/format.h>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/ads/AdsManager.h"
#include "platform/runtime/core/SingleInstance.h"
#include "services/ads/RemoveAdsButton.h"
#include "services/ads/RewardedAdOffer.h"
#include "services/remote/MainRemoteManager.h"

// Set in Start and not in Awake, and only by an instance that is not a duplicate, so code running
// during Awake can't count on it.
rt::Ref<AdsController> AdsController::_adsController;
rt::Ref<AdsController> AdsController::kept;

using AdsControllerOrientation = AdsController::Orientation;
using AdsControllerBANNERSIZE = AdsController::BANNERSIZE;
RT_ENUM(AdsControllerOrientation, "Bottom", "Top");
RT_ENUM(AdsControllerBANNERSIZE, "BANNER", "SMART_BANNER", "FULL_BANNER");

// npaValue and session are listed with the settings, but Start overwrites both from the stored
// prefs, so a value set in a scene doesn't last.
RT_REFLECT(AdsController) {
    t.Field("AdmobActive", &AdsController::AdmobActive);
    t.Field("AndroidTestDeviceId", &AdsController::AndroidTestDeviceId);
    t.Field("AdmobAndroidAppId", &AdsController::AdmobAndroidAppId);
    t.Field("AndroidBannerId", &AdsController::AndroidBannerId);
    t.Field("AndroidInterstitialId", &AdsController::AndroidInterstitialId);
    t.Field("AndroidRewardedInterstitialId", &AdsController::AndroidRewardedInterstitialId);
    t.Field("AndroidRewardedId", &AdsController::AndroidRewardedId);
    t.Field("AndroidAppOpenId", &AdsController::AndroidAppOpenId);
    t.Field("AndroidNativeBannerId", &AdsController::AndroidNativeBannerId);
    t.Field("AdmobIOSAppId", &AdsController::AdmobIOSAppId);
    t.Field("IOSBannerId", &AdsController::IOSBannerId);
    t.Field("IOSInterstitialId", &AdsController::IOSInterstitialId);
    t.Field("IOSRewardedInterstitialId", &AdsController::IOSRewardedInterstitialId);
    t.Field("IOSRewardedId", &AdsController::IOSRewardedId);
    t.Field("IOSAppOpenId", &AdsController::IOSAppOpenId);
    t.Field("IOSNativeBannerId", &AdsController::IOSNativeBannerId);
    t.Field("BannerActive", &AdsController::BannerActive);
    t.Field("BannerPosition", &AdsController::BannerPosition);
    t.Field("bannersize", &AdsController::bannersize);
    t.Field("InterstitialActive", &AdsController::InterstitialActive);
    t.Field("RewardedInterstitialActive", &AdsController::RewardedInterstitialActive);
    t.Field("RewardedActive", &AdsController::RewardedActive);
    t.Field("NativeBannerActive", &AdsController::NativeBannerActive);
    t.Field("AppOpenActive", &AdsController::AppOpenActive);
    t.Field("AppOpenShowPauseGame", &AdsController::AppOpenShowPauseGame);
    t.Field("AppOpenShowStartGame", &AdsController::AppOpenShowStartGame);
    t.Field("AppOpenSessionCountForStartGame", &AdsController::AppOpenSessionCountForStartGame);
    t.Field("session", &AdsController::session);
    t.Field("isShowingAppOpenAd", &AdsController::isShowingAppOpenAd);
    t.Field("BannerOnAdLoadedEvent", &AdsController::BannerOnAdLoadedEvent);
    t.Field("BannerOnAdFailedToLoadEvent", &AdsController::BannerOnAdFailedToLoadEvent);
    t.Field("BannerOnAdOpeningEvent", &AdsController::BannerOnAdOpeningEvent);
    t.Field("BannerOnAdClosedEvent", &AdsController::BannerOnAdClosedEvent);
    t.Field("InterstitialOnAdLoadedEvent", &AdsController::InterstitialOnAdLoadedEvent);
    t.Field("InterstitialOnAdFailedToLoadEvent", &AdsController::InterstitialOnAdFailedToLoadEvent);
    t.Field("InterstitialOnAdOpeningEvent", &AdsController::InterstitialOnAdOpeningEvent);
    t.Field("InterstitialOnAdClosedEvent", &AdsController::InterstitialOnAdClosedEvent);
    t.Field("RewardedAdOnAdLoadedEvent", &AdsController::RewardedAdOnAdLoadedEvent);
    t.Field("RewardedAdOnAdFailedToLoadEvent", &AdsController::RewardedAdOnAdFailedToLoadEvent);
    t.Field("RewardedAdOnAdOpeningEvent", &AdsController::RewardedAdOnAdOpeningEvent);
    t.Field("RewardedAdOnAdFailedToShowEvent", &AdsController::RewardedAdOnAdFailedToShowEvent);
    t.Field("RewardedAdOnUserEarnedRewardEvent", &AdsController::RewardedAdOnUserEarnedRewardEvent);
    t.Field("RewardedAdOnAdClosedEvent", &AdsController::RewardedAdOnAdClosedEvent);
    t.Field("npaValue", &AdsController::npaValue);

    t.Method("CheckSettingsPrefs", &AdsController::CheckSettingsPrefs);
    t.Method("AllRequestAds", &AdsController::AllRequestAds);
    t.Method("RemoveAds", &AdsController::RemoveAds);
    t.Method("RequestBannerAd", &AdsController::RequestBannerAd);
    t.Method("DestroyBannerAd", &AdsController::DestroyBannerAd);
    t.Method("RequestAndLoadInterstitialAd", &AdsController::RequestAndLoadInterstitialAd);
    t.Method("ShowInterstitialAd", &AdsController::ShowInterstitialAd);
    t.Method("DestroyInterstitialAd", &AdsController::DestroyInterstitialAd);
    t.Method("RequestAndLoadRewardedAd", &AdsController::RequestAndLoadRewardedAd);
    t.Method("ShowRewardedAd", &AdsController::ShowRewardedAd);
    t.Method("RequestAndLoadRewardedInterstitialAd", &AdsController::RequestAndLoadRewardedInterstitialAd);
    t.Method("ShowRewardedInterstitialAd", &AdsController::ShowRewardedInterstitialAd);
    t.Method("RequestAndLoadAppOpenAd", &AdsController::RequestAndLoadAppOpenAd);
    t.Method("ShowAppOpenAd", &AdsController::ShowAppOpenAd);
    t.Method("ShowAppOpenStartGame", &AdsController::ShowAppOpenStartGame);
    t.Method("PlayGame", &AdsController::PlayGame);
    t.Method("resetRewardedCount", &AdsController::resetRewardedCount);
    t.Method("OpenAdInspector", &AdsController::OpenAdInspector);
}

void RegisterAdsTypes() {
    AdsController::StaticType();
    AdsManager::StaticType();
    RewardedAdOffer::StaticType();
    RemoveAdsButton::StaticType();
}

namespace {
// Takes the pointer by reference and leaves it null, so calling it on an empty slot or twice in a
// row does nothing. Destroy comes before the reset because others may still hold the ad: Relay
// then sees IsDestroyed and drops reports that are already queued.
template <typename T> void DestroyAd(std::shared_ptr<T>& ad) {
    if (ad) ad->Destroy();
    ad.reset();
}
}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

void AdsController::Awake() {
    // Start, OnDestroy and OnApplicationPause return early on this flag, so a second instance
    // neither initialises the SDK again nor reacts to a resume.
    duplicate = !rt::KeepSingleInstance(*this, kept);
}

// Start-up.
void AdsController::Start() {
    if (duplicate) return;
    _adsController = this;
    // Must come before Initialize: the ad ids copied here are the ones used by the requests that
    // follow its completion.
    CheckSettingsPrefs();
    npaValue = rt::Prefs::GetInt(engine(), "npa", 1);
    ads::MobileAds::SetiOSAppPauseOnBackground(true);
    ads::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = ads::TagForChildDirectedTreatment::Unspecified;
    configuration.testDeviceIds = {"SIMULATOR", AndroidTestDeviceId};
    ads::MobileAds::SetRequestConfiguration(configuration);
    // A handle and not `this`, because the SDK may answer after the controller is gone; Get() then
    // gives null and the report is dropped.
    rt::Ref<AdsController> self(this);
    ads::MobileAds::Initialize([self](const ads::InitializationStatus& status) {
        // The SDK reports on its own thread; the controller reads it on the main one.
        ads::MobileAds::RunOnNextUpdate([self, status] {
            if (AdsController* c = self.Get()) c->HandleInitCompleteAction(status);
        });
    });
    // Only read here, not counted up; ShowAppOpenStartGame compares it with the configured session
    // count.
    session = rt::Prefs::GetInt(engine(), "Session", 0);
}

// A duplicate leaves before touching any ad. The last call matters when a newer app-open ad has
// replaced appOpenAd while the old one is still on screen: shownAppOpenAd is then the only member
// that owns the old one.
void AdsController::OnDestroy() {
    if (duplicate) return;
    DestroyAd(bannerView);
    DestroyAd(interstitialAd);
    DestroyAd(rewardedAd);
    DestroyAd(rewardedInterstitialAd);
    DestroyAd(appOpenAd);
    DestroyAd(shownAppOpenAd);
}

// With three adapters of which two are ready, AllRequestAds is queued twice, and the second round
// replaces the interstitial and rewarded ads of the first. With none ready nothing is loaded from
// here; the other full-screen formats load on their first show, but ShowAppOpenAd doesn't load.
void AdsController::HandleInitCompleteAction(const ads::InitializationStatus& status) {
    for (const auto& [name, state] : status.getAdapterStatusMap()) {
        if (state == ads::AdapterState::NotReady) {
            rt::log::Info("Adapter: {} not ready.", name);
            continue;
        }
        rt::log::Info("Adapter: {} is initialized.", name);
        // Once per ready adapter; the switches are checked when showing, not here.
        rt::Ref<AdsController> self(this);
        ads::MobileAds::RunOnNextUpdate([self] {
            if (AdsController* c = self.Get()) c->AllRequestAds();
        });
    }
}

// Wraps `work` as a handler for one of the ad's events: the handler only queues, and the work runs
// at a later update with copies of the arguments. The ad is held weakly because it stores the
// handler itself; a shared pointer would form a cycle that keeps the ad alive. type_identity_t
// keeps `work` out of template deduction, so callers can pass plain lambdas.
template <typename... Args>
std::function<void(Args...)> AdsController::Relay(const std::shared_ptr<ads::Ad>& ad,
                                                  std::type_identity_t<std::function<void(AdsController&, Args...)>> work) {
    rt::Ref<AdsController> self(this);
    std::weak_ptr<ads::Ad> weak = ad;
    return [self, weak, work = std::move(work)](Args... args) {
        ads::MobileAds::RunOnNextUpdate([self, weak, work, args...] {
            // The locked pointer also keeps the ad alive while the work runs, even if the work
            // resets the controller's own pointer to it.
            const auto a = weak.lock();
            if (!a || a->IsDestroyed()) return;  // replaced or released since the SDK reported
            if (AdsController* c = self.Get()) work(*c, args...);
        });
    };
}

// Gives the screen back only if this ad still holds it. If ad A's close is handled after ad B has
// claimed the screen, the two pointers differ and B's claim stays.
template <typename... Args> std::function<void(Args...)> AdsController::FreeScreen(const std::shared_ptr<ads::Ad>& ad) {
    std::weak_ptr<ads::Ad> weak = ad;
    return Relay<Args...>(ad, [weak](AdsController& c, Args...) {
        if (c.fullScreenAd.lock() == weak.lock()) c.fullScreenAd.reset();
    });
}

// A claim ends in three ways: it is reset, its ad is freed, or its ad is destroyed. The last two
// matter when a hook bound to the close reloads the format: the old ad is destroyed, Relay drops
// the pending FreeScreen, and the screen still counts as free.
bool AdsController::ScreenTaken(const char* format) {
    const std::shared_ptr<ads::Ad> shown = fullScreenAd.lock();
    if (!shown || shown->IsDestroyed()) return false;
    rt::log::Info("Ads: {} not shown: the {} {} is on screen", format, ads::AdFormatName(shown->format()),
                  shown->unitId());
    return true;
}

// Connects an SDK event to one of the controller's hooks. The event's arguments, such as the error
// or the reward, are dropped, so listeners learn that it happened but not the details.
template <typename... Args>
std::function<void(Args...)> AdsController::RelayTo(const std::shared_ptr<ads::Ad>& ad, rt::HookEvent AdsController::*hook) {
    return Relay<Args...>(ad, [hook](AdsController& c, Args...) { (c.*hook).Invoke(c.engine()); });
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

void AdsController::CheckSettingsPrefs() {
    MainRemoteManager* mrm = MainRemoteManager::MRM.Get();
    // Without the remote manager every field keeps the value it already has.
    if (!mrm) return;
    AppOpenSessionCountForStartGame = mrm->AppOpenSessionCountForStartGame;
    // Both platforms' fields get the same remote id. The request methods read the Android field,
    // which after this holds the same value as the iOS one.
    AdmobAndroidAppId = AdmobIOSAppId = mrm->AdmobAppId;
    AndroidBannerId = IOSBannerId = mrm->AdmobBanner;
    AndroidInterstitialId = IOSInterstitialId = mrm->AdmobGecis;
    AndroidRewardedInterstitialId = IOSRewardedInterstitialId = mrm->AdmobRewardGecis;
    AndroidRewardedId = IOSRewardedId = mrm->AdmobReward;
    AndroidAppOpenId = IOSAppOpenId = mrm->AdmobAppOpen;
    AndroidNativeBannerId = IOSNativeBannerId = mrm->AdmobNative;
    // A player who removed ads loses these five formats whatever the remote settings say. The
    // banner's place and size and the app-open conditions are not refreshed in this case, since
    // their formats are off.
    if (rt::Prefs::GetInt(engine(), "RemoveAds", 0) == 1) {
        InterstitialActive = RewardedInterstitialActive = BannerActive = NativeBannerActive = AppOpenActive = false;
    } else {
        BannerActive = mrm->AdmobBannerActive;
        NativeBannerActive = mrm->AdmobNativeActive;
        // The match is exact: anything but "Top", including "top" or an empty string, puts the
        // banner at the bottom. An unknown size likewise falls back to BANNER.
        BannerPosition = mrm->AdmobBannerPosition == "Top" ? Orientation::Top : Orientation::Bottom;
        if (mrm->AdmobBannerSize == "SMART_BANNER") bannersize = BANNERSIZE::SMART_BANNER;
        else if (mrm->AdmobBannerSize == "FULL_BANNER") bannersize = BANNERSIZE::FULL_BANNER;
        else bannersize = BANNERSIZE::BANNER;
        InterstitialActive = mrm->AdmobGecisActive;
        RewardedInterstitialActive = mrm->AdmobRewardGecisActive;
        AppOpenActive = mrm->AdmobAppOpenActive;
        AppOpenShowPauseGame = mrm->AppOpenShowPauseGame;
        AppOpenShowStartGame = mrm->AppOpenShowStartGame;
    }
    // Outside the branch on purpose of both cases: rewarded ads follow the remote switch even
    // after RemoveAds, and AdmobActive can still turn off every format.
    AdmobActive = mrm->AdmobActive;
    RewardedActive = mrm->AdmobRewardActive;
}

ads::AdRequest AdsController::CreateAdRequest() {
    // Consent is read at every request, so an answer given during the run applies
    // to the next one; until the player has answered, requests are non-personalised.
    npaValue = rt::Prefs::GetInt(engine(), "npa", 1);
    return ads::AdRequest::Builder().AddKeyword("game").AddExtra("npa", std::to_string(npaValue)).Build();
}

// The banner is left out: RequestBannerAd is called separately and checks the switches itself, as
// it has no separate show step.
void AdsController::AllRequestAds() {
    RequestAndLoadInterstitialAd();
    RequestAndLoadAppOpenAd();
    RequestAndLoadRewardedAd();
    RequestAndLoadRewardedInterstitialAd();
}

// The stored value makes CheckSettingsPrefs turn the same formats off again at the next start. The
// banner is destroyed because it may be standing on screen; full-screen ads already loaded can
// stay, since their Show methods check the switches. RewardedActive is left as it was.
void AdsController::RemoveAds() {
    rt::Prefs::SetInt(engine(), "RemoveAds", 1);
    InterstitialActive = RewardedInterstitialActive = BannerActive = NativeBannerActive = AppOpenActive = false;
    DestroyBannerAd();
}

void AdsController::PlayGame() { engine().time().SetScale(1); }

void AdsController::resetRewardedCount() {
    if (MainRemoteManager* mrm = MainRemoteManager::MRM.Get()) mrm->ResetCountDownRewardAds();
}

void AdsController::OpenAdInspector() {
    ads::MobileAds::OpenAdInspector([](std::optional<ads::AdError>) {});
}

// ---------------------------------------------------------------------------
// Banner
// ---------------------------------------------------------------------------

void AdsController::RequestBannerAd() {
    // Returns before the old banner is destroyed, so turning a switch off doesn't take down a
    // banner that is already up; RemoveAds does that itself.
    if (!BannerActive || !AdmobActive) return;
    DestroyBannerAd();
    const ads::AdSize size = bannersize == BANNERSIZE::SMART_BANNER  ? ads::AdSize::SmartBanner()
                             : bannersize == BANNERSIZE::FULL_BANNER ? ads::AdSize::MediumRectangle()
                                                                     : ads::AdSize::Banner();
    const ads::AdPosition position = BannerPosition == Orientation::Top ? ads::AdPosition::Top : ads::AdPosition::Bottom;
    bannerView = std::make_shared<ads::BannerView>(AndroidBannerId, size, position);
    // The handlers go on before LoadAd so that no result of the load can arrive unheard. The other
    // formats below that call LoadAd keep the same order.
    bannerView->OnAdLoaded.Add(RelayTo(bannerView, &AdsController::BannerOnAdLoadedEvent));
    bannerView->OnAdFailedToLoad.Add(RelayTo<ads::AdError>(bannerView, &AdsController::BannerOnAdFailedToLoadEvent));
    bannerView->OnAdOpening.Add(RelayTo(bannerView, &AdsController::BannerOnAdOpeningEvent));
    bannerView->OnAdClosed.Add(RelayTo(bannerView, &AdsController::BannerOnAdClosedEvent));
    bannerView->LoadAd(CreateAdRequest());
}

void AdsController::DestroyBannerAd() { DestroyAd(bannerView); }

// ---------------------------------------------------------------------------
// Interstitial
// ---------------------------------------------------------------------------

void AdsController::RequestAndLoadInterstitialAd() {
    // Whatever state the old ad is in, it is released first, so there is at most one interstitial
    // and late reports from the old one no longer reach the hooks.
    DestroyInterstitialAd();
    interstitialAd = std::make_shared<ads::InterstitialAd>(AndroidInterstitialId);
    interstitialAd->OnAdLoaded.Add(RelayTo(interstitialAd, &AdsController::InterstitialOnAdLoadedEvent));
    interstitialAd->OnAdFailedToLoad.Add(
        RelayTo<ads::AdError>(interstitialAd, &AdsController::InterstitialOnAdFailedToLoadEvent));
    interstitialAd->OnAdOpening.Add(RelayTo(interstitialAd, &AdsController::InterstitialOnAdOpeningEvent));
    interstitialAd->OnAdClosed.Add(RelayTo(interstitialAd, &AdsController::InterstitialOnAdClosedEvent));
    interstitialAd->OnAdClosed.Add(FreeScreen(interstitialAd));
    // ShowInterstitialAd claims the screen before it calls Show, so a failed show has to give it
    // back too; otherwise the claim would block the other formats for as long as this ad lives.
    interstitialAd->OnAdFailedToShow.Add(FreeScreen<ads::AdError>(interstitialAd));
    interstitialAd->LoadAd(CreateAdRequest());
}

void AdsController::ShowInterstitialAd() {
    if (!InterstitialActive || !AdmobActive) return;
    // With nothing ready this call only starts a load and shows nothing; the ad is not shown by
    // itself when it arrives, so the caller has to ask again.
    if (!interstitialAd || !interstitialAd->IsLoaded()) {
        RequestAndLoadInterstitialAd();
        return;
    }
    if (ScreenTaken("interstitial")) return;
    // Claimed before Show, so a second request in the same frame is already refused. The claim is
    // a weak pointer and doesn't keep the ad alive.
    fullScreenAd = interstitialAd;
    interstitialAd->Show();
}

void AdsController::DestroyInterstitialAd() { DestroyAd(interstitialAd); }

// ---------------------------------------------------------------------------
// Rewarded
// ---------------------------------------------------------------------------

void AdsController::RequestAndLoadRewardedAd() {
    // The previous one is released, so its events no longer reach the hooks. One
    // that has just been shown (a reload bound to its close) goes a frame later:
    // its reward may be queued behind the close.
    if (rewardedAd && rewardedAd->state() == ads::AdState::Shown) {
        // The queued function takes over ownership, and the reset below keeps DestroyAd from
        // destroying the ad now. If the close and then the reward are queued, and the close hook
        // reloads, this destroy lands behind the reward, which therefore still finds a live ad and
        // reaches its hook.
        ads::MobileAds::RunOnNextUpdate([shown = rewardedAd] { shown->Destroy(); });
        rewardedAd.reset();
    }
    DestroyAd(rewardedAd);
    rewardedAd = std::make_shared<ads::RewardedAd>(AndroidRewardedId);
    rewardedAd->OnAdLoaded.Add(RelayTo(rewardedAd, &AdsController::RewardedAdOnAdLoadedEvent));
    rewardedAd->OnAdFailedToLoad.Add(RelayTo<ads::AdError>(rewardedAd, &AdsController::RewardedAdOnAdFailedToLoadEvent));
    rewardedAd->OnAdOpening.Add(RelayTo(rewardedAd, &AdsController::RewardedAdOnAdOpeningEvent));
    rewardedAd->OnAdFailedToShow.Add(RelayTo<ads::AdError>(rewardedAd, &AdsController::RewardedAdOnAdFailedToShowEvent));
    rewardedAd->OnUserEarnedReward.Add(
        RelayTo<ads::Reward>(rewardedAd, &AdsController::RewardedAdOnUserEarnedRewardEvent));
    rewardedAd->OnAdClosed.Add(RelayTo(rewardedAd, &AdsController::RewardedAdOnAdClosedEvent));
    rewardedAd->OnAdClosed.Add(FreeScreen(rewardedAd));
    rewardedAd->OnAdFailedToShow.Add(FreeScreen<ads::AdError>(rewardedAd));
    rewardedAd->LoadAd(CreateAdRequest());
}

void AdsController::ShowRewardedAd() {
    // A switched-off format returns without invoking any hook, unlike a screen that is taken,
    // which is reported as a failed show.
    if (!RewardedActive || !AdmobActive) return;
    // Only a missing ad starts a load. One that exists goes to Show without a check that it has
    // loaded; a failure the SDK reports reaches the failed-to-show hook and frees the screen.
    if (!rewardedAd) {
        RequestAndLoadRewardedAd();
        return;
    }
    if (ScreenTaken("rewarded")) {
        // Reported at the next frame, as the SDK reports a show that fails.
        rt::Ref<AdsController> self(this);
        ads::MobileAds::RunOnNextUpdate([self] {
            if (AdsController* c = self.Get()) c->RewardedAdOnAdFailedToShowEvent.Invoke(c->engine());
        });
        return;
    }
    fullScreenAd = rewardedAd;
    rewardedAd->Show();
}

// ---------------------------------------------------------------------------
// Rewarded interstitial
// ---------------------------------------------------------------------------

void AdsController::RequestAndLoadRewardedInterstitialAd() {
    rt::Ref<AdsController> self(this);
    // The ad arrives through the callback instead of existing from the start, so the ad already
    // kept stays usable meanwhile, and also when the load fails.
    ads::RewardedInterstitialAd::Load(
        AndroidRewardedInterstitialId, CreateAdRequest(),
        [self](std::shared_ptr<ads::RewardedInterstitialAd> ad, std::optional<ads::AdError> error) {
            if (error || !ad) return;
            ads::MobileAds::RunOnNextUpdate([self, ad] {
                // If the controller is gone nobody would take ownership of the new ad, so it is
                // destroyed here.
                if (AdsController* c = self.Get()) c->KeepRewardedInterstitial(ad);
                else ad->Destroy();
            });
        });
}

void AdsController::KeepRewardedInterstitial(std::shared_ptr<ads::RewardedInterstitialAd> ad) {
    if (rewardedInterstitialAd && rewardedInterstitialAd->state() != ads::AdState::Showing)
        rewardedInterstitialAd->Destroy();
    rewardedInterstitialAd = std::move(ad);
    const std::weak_ptr<ads::RewardedInterstitialAd> weak = rewardedInterstitialAd;
    // Shared by dismissal and failed presentation. The local pointer keeps the ad alive while the
    // members are cleared, so it can be destroyed last. The comparisons leave a newer ad, or
    // another format's claim on the screen, untouched.
    auto clear = [weak](AdsController& c) {
        const auto a = weak.lock();
        if (c.rewardedInterstitialAd == a) c.rewardedInterstitialAd.reset();
        if (c.fullScreenAd.lock() == a) c.fullScreenAd.reset();
        if (a) a->Destroy();
    };
    rewardedInterstitialAd->OnAdDidDismissFullScreenContent.Add(
        Relay<>(rewardedInterstitialAd, std::function<void(AdsController&)>(clear)));
    rewardedInterstitialAd->OnAdFailedToPresentFullScreenContent.Add(Relay<ads::AdError>(
        rewardedInterstitialAd, [clear](AdsController& c, ads::AdError) { clear(c); }));
}

void AdsController::ShowRewardedInterstitialAd() {
    if (!RewardedInterstitialActive || !AdmobActive) return;
    // The pointer is emptied after each dismissal or failed show, so the next call lands here and
    // loads a new ad instead of showing one.
    if (!rewardedInterstitialAd) {
        RequestAndLoadRewardedInterstitialAd();
        return;
    }
    if (ScreenTaken("rewarded interstitial")) return;
    fullScreenAd = rewardedInterstitialAd;
    rewardedInterstitialAd->Show([](ads::Reward) {});
}

// ---------------------------------------------------------------------------
// App-open policy
// ---------------------------------------------------------------------------

rt::ScreenOrientation AdsController::AppOpenOrientation(rt::ScreenOrientation screen) {
    // The request needs one fixed orientation, so every value not listed, such as automatic
    // rotation, becomes LandscapeRight.
    switch (screen) {
        case rt::ScreenOrientation::Portrait:
        case rt::ScreenOrientation::PortraitUpsideDown:
        case rt::ScreenOrientation::LandscapeLeft: return screen;
        default: return rt::ScreenOrientation::LandscapeRight;
    }
}

void AdsController::RequestAndLoadAppOpenAd() {
    rt::Ref<AdsController> self(this);
    // The orientation is read once, at the request; turning the screen afterwards doesn't change
    // an ad already asked for.
    ads::AppOpenAd::Load(AndroidAppOpenId, AppOpenOrientation(engine().application().orientation), CreateAdRequest(),
                         [self](std::shared_ptr<ads::AppOpenAd> ad, std::optional<ads::AdError> error) {
                             if (error || !ad) return;  // the kept one, if any, stays
                             ads::MobileAds::RunOnNextUpdate([self, ad] {
                                 if (AdsController* c = self.Get()) c->KeepAppOpenAd(ad);
                                 else ad->Destroy();
                             });
                         });
}

void AdsController::KeepAppOpenAd(std::shared_ptr<ads::AppOpenAd> ad) {
    // The one it replaces is released, unless it is on screen: then its dismissal
    // releases it.
    if (appOpenAd && appOpenAd->state() != ads::AdState::Showing) appOpenAd->Destroy();
    // An ad on screen survives this assignment because shownAppOpenAd owns it as well, so its
    // dismissal can still be handled.
    appOpenAd = std::move(ad);
}

// Example: A is on screen and B has loaded meanwhile, so appOpenAd is B and shownAppOpenAd is A.
// Releasing A clears the screen claim and shownAppOpenAd but keeps B for the next show. Pass a
// local pointer, as the handlers do: with a reference to one of the members, the reset would empty
// `ad` before Destroy is called on it. No new load is started here.
void AdsController::ReleaseAppOpenAd(const std::shared_ptr<ads::AppOpenAd>& ad) {
    isShowingAppOpenAd = false;
    if (fullScreenAd.lock() == ad) fullScreenAd.reset();
    if (appOpenAd == ad) appOpenAd.reset();
    if (shownAppOpenAd == ad) shownAppOpenAd.reset();
    ad->Destroy();
}

void AdsController::ShowAppOpenAd() {
    // ScreenTaken stands last because it writes to the log, which should happen only when an ad
    // would otherwise have been shown. A missing ad is not loaded from here.
    if (!AppOpenActive || !AdmobActive || isShowingAppOpenAd || !appOpenAd || ScreenTaken("app-open")) return;
    const std::shared_ptr<ads::AppOpenAd> ad = appOpenAd;
    const std::weak_ptr<ads::AppOpenAd> weak = ad;
    // The handlers are added at the show and not at the load. They don't pile up, because
    // isShowingAppOpenAd blocks a second show until ReleaseAppOpenAd has dropped this ad.
    ad->OnAdDidPresentFullScreenContent.Add(Relay<>(ad, [](AdsController& c) {
        c.isShowingAppOpenAd = true;
        rt::log::Info("AppOpenAd presented.");
    }));
    ad->OnAdDidRecordImpression.Add(
        Relay<>(ad, [](AdsController&) { rt::log::Info("AppOpenAd recorded an impression."); }));
    ad->OnAdPaid.Add(Relay<ads::AdValue>(ad, [](AdsController&, ads::AdValue value) {
        rt::log::Info("{0} (currency: {1}, value: {2}", "AppOpenAd received a paid event.", value.currencyCode,
                      value.value);
    }));
    // Captures the weak pointer, since a handler stored in the ad must not own the ad.
    ad->OnAdDidDismissFullScreenContent.Add(Relay<>(ad, [weak](AdsController& c) {
        rt::log::Info("AppOpenAd dismissed.");
        if (const auto a = weak.lock()) c.ReleaseAppOpenAd(a);
    }));
    ad->OnAdFailedToPresentFullScreenContent.Add(Relay<ads::AdError>(ad, [weak](AdsController& c, ads::AdError) {
        if (const auto a = weak.lock()) c.ReleaseAppOpenAd(a);
    }));
    // On screen from now on: the presented event comes a frame later, and a second
    // show in between must not stack another one.
    isShowingAppOpenAd = true;
    // Owns the ad until ReleaseAppOpenAd, even if a newly loaded one replaces appOpenAd;
    // fullScreenAd alone would not keep it alive.
    shownAppOpenAd = ad;
    fullScreenAd = ad;
    ad->Show();
}

void AdsController::ShowAppOpenStartGame() {
    // The comparison is strict: with a configured count of 2, sessions 0 to 2 show nothing and
    // session 3 is the first that does.
    if (!AppOpenActive || !AdmobActive || !AppOpenShowStartGame || !(AppOpenSessionCountForStartGame < session)) return;
    rt::log::Info("{}  {}", session, AppOpenSessionCountForStartGame);
    ShowAppOpenAd();
}

void AdsController::OnApplicationPause(bool paused) {
    // Acts on the return to the game, not on leaving it. If the return comes while another
    // full-screen ad still holds the screen, ScreenTaken keeps the app-open ad from being stacked
    // on it.
    if (duplicate || paused) return;
    if (AppOpenActive && AppOpenShowPauseGame) ShowAppOpenAd();
}
