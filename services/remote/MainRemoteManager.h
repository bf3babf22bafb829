// The remote settings manager: fetches the remote settings document at start,
// copies the block of the player's region into its own fields, stores that copy
// in the key-value store and falls back to it when the network fails, retrying
// every 62 s. It also counts sessions, creates the ad controller 7 s after start,
// sets the target frame rate and runs the countdown shown after a rewarded ad.
// Every other service reads the settings from this component's fields.
//
// One instance lives in the first scene and is kept across scene loads; `MRM`
// reaches it once its start-up sequence has run.
//
// [SECTION] Fields (design-time settings, mirrored settings, status, promotions)
// [SECTION] Operations (start-up, fetch, retry, store and load, countdown)
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/ui/Text.h"
#include "services/remote/PromoRecords.h"

struct MRM_Values;

// Addresses given on the command line; an empty one keeps the scene's.
struct RemoteAddresses {
    std::string settings;     // --settings-url
    std::string localPromo;   // --local-promo-url
    std::string randomPromo;  // --random-promo-url
};

// Target frame rate choice; any other value means 60.
enum class FPS { Fps30 = 0, Fps60 = 1, Fps120 = 2 };
RT_ENUM(FPS, "Fps30", "Fps60", "Fps120");

class MainRemoteManager : public rt::Behaviour {
    RT_TYPE(MainRemoteManager, rt::Behaviour)
public:
    // -----------------------------------------------------------------------
    // [SECTION] Fields
    // -----------------------------------------------------------------------

    // The kept instance; set when its start-up sequence runs, not when it is made.
    static rt::Ref<MainRemoteManager> MRM;

    // The addresses are deployment settings: the scene sets them, the command
    // line (--settings-url, --local-promo-url, --random-promo-url) overrides them.
    // The defaults point at the development backend (tools/backend).
    FPS fps = FPS::Fps60;
    std::string jsonUrl = "http://127.0.0.1:47810/settings.json";
    std::string LocalPromojsonUrl = "http://127.0.0.1:47810/promo/local.json";  // may become GlobalPromoURL
    std::string RandomPromojsonUrl = "http://127.0.0.1:47810/promo/random.json";

    // Settings mirrored from the document (see MRM_Values); these design-time
    // values hold until a document or the stored copy replaces them.
    bool AdmobActive = false;
    std::string AdmobAppId;
    std::string AdmobBanner;
    bool AdmobBannerActive = false;
    std::string AdmobBannerPosition = "Bottom";
    std::string AdmobBannerSize = "BANNER";
    std::string AdmobGecis;
    bool AdmobGecisActive = false;
    std::string AdmobReward;
    bool AdmobRewardActive = false;
    std::string AdmobRewardGecis;
    bool AdmobRewardGecisActive = false;
    std::string AdmobNative;
    bool AdmobNativeActive = false;
    std::string AdmobAppOpen;
    bool AdmobAppOpenActive = false;
    bool AppOpenShowPauseGame = false;
    bool AppOpenShowStartGame = false;
    int AppOpenSessionCountForStartGame = 0;
    int AdmobShowFirstSecond = 0;
    int AdmobShowBetweenAds = 0;
    rt::Ref<rt::Text> RewardCountDown;  // shows the rewarded countdown; may be unset
    bool inAppReviewActive = false;
    int inAppReviewSession = 0;
    bool Update = false;  // the update prompt is on (a field: this class has no per-frame Update)
    bool ForceUpdate = false;
    std::string Version;
    bool GlobalPromoActive = false;
    std::string GlobalPromoURL;
    bool RandomPromoActive = false;
    bool ActiveThirdPartySDK = false;

    // Status, written by the component itself.
    bool GameRemoteSettigsLoaded = false;   // the last settings fetch succeeded
    bool LocalPromoSettigsLoaded = false;   // the last fixed promotion fetch succeeded
    bool RandomPromoSettigsLoaded = false;  // the last random promotion fetch succeeded
    bool SettingsSaved = false;             // a stored copy of the settings exists
    bool LocalPromoSaved = false;
    bool RandomPromoSaved = false;
    bool DONTCHANCE = false;  // the last document allowed storing; never stored itself
    int CountDownforTryAgainGameSettings = 0;  // seconds until the settings fetch is retried
    int CountDownfoRewardBetween = 0;          // seconds left on the rewarded countdown

    // Promotion state, filled by the promotion fetches and read by the slots
    // (PromoAdsController). The fixed promotions' design-time values are what the
    // slots show before a fetch or a stored copy replaces them.
    bool AdsOneAvctive = false;
    std::string AdsOneImage;
    std::string AdsOneURL;
    bool AdsTwoAvctive = false;
    std::string AdsTwoImage;
    std::string AdsTwoURL;
    bool AdsThreeAvctive = false;
    std::string AdsThreeImage;
    std::string AdsThreeURL;
    bool AdsFourAvctive = false;
    std::string AdsFourImage;
    std::string AdsFourURL;
    bool AdsBannerAvctive = false;
    std::string AdsBannerImage;
    std::string AdsBannerURL;
    std::vector<std::string> Randomimage;  // picture addresses of the random pool
    std::vector<std::string> Randomurl;    // links, same order and length as Randomimage
    int promoOne = 0;  // picks: indexes into Randomimage and Randomurl of slots One to Four
    int promoTwo = 0;
    int promoThree = 0;
    int promoFour = 0;
    std::vector<int> uniqueNumbers;    // indexes not yet drawn
    std::vector<int> finishedNumbers;  // indexes in the order drawn

    // Design-time object references.
    rt::Ref<rt::GameObject> AdsControllerTemplate;  // copied by StartAds; may be unset
    rt::Ref<rt::GameObject> SplashPortatit;         // switched by the consent component
    rt::Ref<rt::GameObject> SplashLandScape;

    // -----------------------------------------------------------------------
    // [SECTION] Operations
    // -----------------------------------------------------------------------

    // Creates a copy of AdsControllerTemplate, which brings the ad controller to
    // life. Run by name 7 s after start.
    void StartAds();
    // One settings fetch: waits 3 s, requests jsonUrl, applies or falls back.
    rt::Routine getData();
    // Reads a document and copies the block of the player's region into the
    // fields, then schedules storing it. False, changing nothing, when the text is
    // not a readable document.
    bool processJsonData(const std::string& text);
    // Counts 60 s down and fetches again, so the request goes out 62 s after a failure.
    rt::Routine CountDownForCheckGameSetting();
    void SaveGameRemoteSettigs();
    void LoadGameRemoteSettings();
    // Starts a rewarded countdown of AdmobShowBetweenAds seconds (called by the
    // ad controller after a rewarded ad). Every reset starts a chain of its own.
    void ResetCountDownRewardAds();
    // Writes `seconds` into RewardCountDown as "mm:ss".
    void DisplayTime(int seconds);
    // "mm:ss" of a number of seconds; minutes are not capped.
    static std::string FormatTime(int seconds);

    // Promotions. The fixed fetch reads the region's fixed block, stores it 1 s
    // later and falls back to the stored copy; the random fetch reads the region's
    // pool, draws four entries from it 1 s later and falls back to the four last
    // shown. Both wait 0.5 s before asking.
    rt::Routine LocalPromo();
    rt::Routine RandomPromo();
    // False, changing nothing, when the text is not a readable document.
    bool processLocalPromoJsonData(const std::string& text);
    bool processRandomPromoJsonData(const std::string& text);
    void SaveLocalPromo();
    void LoadLocalPromo();
    // Draws four distinct entries of the pool into the picks; no draw from a pool
    // of fewer than four, which leaves every slot on its fixed promotion.
    void RandomList();
    // Stores the picture and link of each pick (called by the slots).
    void SaveRandomPromo();
    // Restores the four stored picks as the whole pool, picks 0 to 3.
    void LoadRandomPromo();

    // What the slots read: the fixed promotion of slot 0 (One) to 4 (BannerPromo),
    // and the pick of slot 0 to 3.
    FixedPromo FixedPromoOf(int slot) const;
    int PickOf(int slot) const;
    // The entry at `index`, or no text when the list has none there (a pick made
    // from an earlier, longer pool).
    static std::string Entry(const std::vector<std::string>& list, int index);
    // Random mode is in force: switched on, with a pool of four or more whose
    // picks have been drawn (or restored). In the second between a new pool and
    // its draw the picks still point into the old one, so the slots show their
    // fixed promotions meanwhile.
    bool RandomModeInForce() const { return RandomPromoActive && Randomimage.size() >= 4 && picksMatchPool; }

    // Replaces the scene's addresses in the managers this engine keeps (an empty
    // address keeps the scene's); services::Install passes the command line's.
    static void SetAddresses(rt::Engine& engine, RemoteAddresses addresses);

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    rt::Routine CountDownStep();
    // After the settings are stored or loaded: the promotion fetch.
    void StartPromotionFetch();
    // The settings as they stand, with the stored copy over them when there is one:
    // what a member of a fetched block that cannot be read falls back to.
    MRM_Values ValuesInForce() const;
    // One promotion fetch: waits 0.5 s, requests the document at `address`, reads
    // it with `process` and sets `loaded`, or clears it and calls `fallback`.
    rt::Routine FetchPromotions(std::string MainRemoteManager::*address, const char* kind,
                                bool (MainRemoteManager::*process)(const std::string&),
                                bool MainRemoteManager::*loaded, void (MainRemoteManager::*fallback)());

    // The manager kept across scene loads, from its Awake on.
    static rt::Ref<MainRemoteManager> kept;
    bool duplicate = false;  // another manager was kept first: this one is destroyed
    bool picksMatchPool = true;  // the picks were made for the lists as they are (design-time ones included)
};

// Registers the reflected classes of the remote settings (scene files name them).
void RegisterRemoteTypes();
