// The ad controller: the one component through which the game shows
// advertisements. Created 7 s after the remote settings manager starts (from its
// AdsControllerTemplate), it copies the advertising settings once, initialises the
// SDK, loads every full-screen format when an adapter reports ready, and offers
// the operations that scene controls are bound to. Each format's SDK events are
// relayed to hook events through which the scene reacts.
//
// Every SDK callback arrives on the SDK's thread and is handed to the main thread
// before it touches the controller, so hook events and fields only ever change on
// the main thread. Advertisements that are replaced are destroyed, and work queued
// for a destroyed one is dropped.
//
// One full-screen advertisement is on screen at a time, whatever the SDK allows:
// from the show the controller asks for until that ad is closed, fails to show or
// is destroyed, every other full-screen show is refused (logged; a rewarded one
// reports RewardedAdOnAdFailedToShowEvent, as a failed show does).
//
// [SECTION] Fields
// [SECTION] Operations
// [SECTION] App-open policy
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/ads/Ads.h"
#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Reflection.h"

class AdsController : public rt::Behaviour {
    RT_TYPE(AdsController, rt::Behaviour)
public:
    enum class Orientation { Bottom = 0, Top = 1 };  // banner position
    enum class BANNERSIZE { BANNER = 0, SMART_BANNER = 1, FULL_BANNER = 2 };

    // -----------------------------------------------------------------------
    // [SECTION] Fields (the switches and identifiers are replaced at start)
    // -----------------------------------------------------------------------

    static rt::Ref<AdsController> _adsController;  // the kept instance, from its start on

    bool AdmobActive = false;
    std::string AndroidTestDeviceId = "DA7E0A1E5C0DE2B4";
    std::string AdmobAndroidAppId;
    std::string AndroidBannerId;
    std::string AndroidInterstitialId;
    std::string AndroidRewardedInterstitialId;
    std::string AndroidRewardedId;
    std::string AndroidAppOpenId;
    std::string AndroidNativeBannerId;  // copied; no native format is loaded
    std::string AdmobIOSAppId;
    std::string IOSBannerId;
    std::string IOSInterstitialId;
    std::string IOSRewardedInterstitialId;
    std::string IOSRewardedId;
    std::string IOSAppOpenId;
    std::string IOSNativeBannerId;
    bool BannerActive = false;
    Orientation BannerPosition = Orientation::Bottom;
    BANNERSIZE bannersize = BANNERSIZE::BANNER;
    bool InterstitialActive = false;
    bool RewardedInterstitialActive = false;
    bool RewardedActive = false;
    bool NativeBannerActive = false;
    bool AppOpenActive = false;
    bool AppOpenShowPauseGame = false;
    bool AppOpenShowStartGame = false;
    int AppOpenSessionCountForStartGame = 5;

    rt::HookEvent BannerOnAdLoadedEvent;
    rt::HookEvent BannerOnAdFailedToLoadEvent;
    rt::HookEvent BannerOnAdOpeningEvent;
    rt::HookEvent BannerOnAdClosedEvent;
    rt::HookEvent InterstitialOnAdLoadedEvent;
    rt::HookEvent InterstitialOnAdFailedToLoadEvent;
    rt::HookEvent InterstitialOnAdOpeningEvent;
    rt::HookEvent InterstitialOnAdClosedEvent;
    rt::HookEvent RewardedAdOnAdLoadedEvent;
    rt::HookEvent RewardedAdOnAdFailedToLoadEvent;
    rt::HookEvent RewardedAdOnAdOpeningEvent;
    rt::HookEvent RewardedAdOnAdFailedToShowEvent;
    rt::HookEvent RewardedAdOnUserEarnedRewardEvent;
    rt::HookEvent RewardedAdOnAdClosedEvent;

    // -----------------------------------------------------------------------
    // [SECTION] Operations
    // -----------------------------------------------------------------------

    // Copies the switches and unit ids from the remote settings manager.
    void CheckSettingsPrefs();
    // Loads interstitial, app-open, rewarded and rewarded interstitial, in this order.
    void AllRequestAds();
    // Stores "RemoveAds" = 1 and turns every format but the rewarded one off.
    void RemoveAds();
    void RequestBannerAd();
    void DestroyBannerAd();
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    void RequestAndLoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void PlayGame();            // resumes the game clock
    void resetRewardedCount();  // starts the remote settings manager's rewarded countdown
    void OpenAdInspector();

    // -----------------------------------------------------------------------
    // [SECTION] App-open policy
    // -----------------------------------------------------------------------

    void RequestAndLoadAppOpenAd();
    void ShowAppOpenAd();
    // The main menu's chance: only from session AppOpenSessionCountForStartGame + 1 on.
    void ShowAppOpenStartGame();

    // The request every load uses: keyword "game", extra "npa" as stored now.
    ads::AdRequest CreateAdRequest();
    // The screen orientation an app-open load asks for.
    static rt::ScreenOrientation AppOpenOrientation(rt::ScreenOrientation screen);

    // What the controller holds, for tests and the overlay.
    const std::shared_ptr<ads::BannerView>& banner() const { return bannerView; }
    const std::shared_ptr<ads::InterstitialAd>& interstitial() const { return interstitialAd; }
    const std::shared_ptr<ads::RewardedAd>& rewarded() const { return rewardedAd; }
    const std::shared_ptr<ads::RewardedInterstitialAd>& rewardedInterstitial() const { return rewardedInterstitialAd; }
    const std::shared_ptr<ads::AppOpenAd>& appOpen() const { return appOpenAd; }
    bool showingAppOpenAd() const { return isShowingAppOpenAd; }
    int npa() const { return npaValue; }

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void HandleInitCompleteAction(const ads::InitializationStatus& status);
    void KeepRewardedInterstitial(std::shared_ptr<ads::RewardedInterstitialAd> ad);
    void KeepAppOpenAd(std::shared_ptr<ads::AppOpenAd> ad);
    void ReleaseAppOpenAd(const std::shared_ptr<ads::AppOpenAd>& ad);
    // True, logging the refusal of `format`, while a full-screen ad is on screen.
    bool ScreenTaken(const char* format);
    // A handler for the event with which `ad` leaves the screen (closed, failed to show).
    template <typename... Args> std::function<void(Args...)> FreeScreen(const std::shared_ptr<ads::Ad>& ad);
    // A handler for an SDK event of `ad`, safe on any thread: `work` runs on the
    // main thread at the next frame, while this controller lives and `ad` has not
    // been destroyed.
    template <typename... Args>
    std::function<void(Args...)> Relay(const std::shared_ptr<ads::Ad>& ad, std::type_identity_t<std::function<void(AdsController&, Args...)>> work);
    // The same for an event that only invokes one of the hook events.
    template <typename... Args> std::function<void(Args...)> RelayTo(const std::shared_ptr<ads::Ad>& ad, rt::HookEvent AdsController::*hook);

    int session = 0;  // "Session" read at start
    std::shared_ptr<ads::AppOpenAd> appOpenAd;
    std::shared_ptr<ads::AppOpenAd> shownAppOpenAd;  // on screen, held until dismissed even when replaced
    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;
    bool isShowingAppOpenAd = false;
    // The full-screen ad shown last, until it closes, fails to show or is destroyed.
    std::weak_ptr<ads::Ad> fullScreenAd;
    int npaValue = -1;  // the "npa" extra of the last request

    static rt::Ref<AdsController> kept;  // from Awake on
    bool duplicate = false;              // another controller was kept first
};

// Registers the advertising components (scene and template files name them).
void RegisterAdsTypes();
