/*
 * Fetches the remote settings document, applies the block for the player's region to the manager's
 * fields, and falls back on a stored copy when the fetch fails. Start launches getData; a good
 * reply schedules SaveGameRemoteSettigs, a failed one loads the copy and counts down to a retry.
 * Saving and loading can both lead to StartPromotionFetch, which chooses between the random pool
 * and the fixed slots. The tables of member pointers near the top drive applying, storing and
 * loading alike. Other components reach the manager through MRM.
 */
#include "services/remote/MainRemoteManager.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/SingleInstance.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/JsonReader.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/remote/MRM_JsonDataClass.h"
#include "services/remote/RewardCountDownLabel.h"

// MRM is set in Start while `kept` is handled in Awake, so code that runs before the manager's
// Start finds MRM empty and has to test it.
rt::Ref<MainRemoteManager> MainRemoteManager::MRM;
rt::Ref<MainRemoteManager> MainRemoteManager::kept;

namespace {

// The 30 stored settings, in the order they are written: the 15 switches (stored
// as 1 or 0), the 11 texts, the 4 numbers. Each key is the field's name, in the
// document block and in the manager alike.
template <typename V> struct Setting {
    // The key names the value in the document and in the store; the two member pointers say where
    // it lives in the parsed block and in the manager.
    const char* key;
    V MRM_Values::*block;
    V MainRemoteManager::*field;
};
// The name is turned into the key text as well, so renaming a field also changes its key in the
// document and the store, and a copy stored under the old key is no longer found.
#define MRM_SETTING(name) {#name, &MRM_Values::name, &MainRemoteManager::name}

// DONTCHANCE is not in this table, so it is neither stored nor restored with the others;
// processJsonData sets it on its own. The array size must match the number of entries, since a
// missing one would leave null pointers that the loops use.
constexpr std::array<Setting<bool>, 15> kSwitches{{
    MRM_SETTING(AdmobActive), MRM_SETTING(AdmobBannerActive), MRM_SETTING(AdmobGecisActive),
    MRM_SETTING(AdmobRewardActive), MRM_SETTING(AdmobRewardGecisActive), MRM_SETTING(AdmobNativeActive),
    MRM_SETTING(AdmobAppOpenActive), MRM_SETTING(AppOpenShowPauseGame), MRM_SETTING(AppOpenShowStartGame),
    MRM_SETTING(inAppReviewActive), MRM_SETTING(Update), MRM_SETTING(ForceUpdate), MRM_SETTING(GlobalPromoActive),
    MRM_SETTING(RandomPromoActive), MRM_SETTING(ActiveThirdPartySDK),
}};
constexpr std::array<Setting<std::string>, 11> kTexts{{
    MRM_SETTING(AdmobAppId), MRM_SETTING(AdmobBanner), MRM_SETTING(AdmobBannerPosition),
    MRM_SETTING(AdmobBannerSize), MRM_SETTING(AdmobGecis), MRM_SETTING(AdmobReward), MRM_SETTING(AdmobRewardGecis),
    MRM_SETTING(AdmobNative), MRM_SETTING(AdmobAppOpen), MRM_SETTING(Version), MRM_SETTING(GlobalPromoURL),
}};
constexpr std::array<Setting<int>, 4> kNumbers{{
    MRM_SETTING(AppOpenSessionCountForStartGame), MRM_SETTING(AdmobShowFirstSecond),
    MRM_SETTING(AdmobShowBetweenAds), MRM_SETTING(inAppReviewSession),
}};
#undef MRM_SETTING

// The five fixed promotion slots, One to Four and the banner, in slot order. Each
// key is the field's name, in the document block and in the manager alike.
struct FixedSlot {
    // Three keys and three pairs of member pointers, so that one loop can apply, store or load a
    // whole slot.
    const char* activeKey;
    const char* imageKey;
    const char* urlKey;
    bool MRM_LocalPromo::*blockActive;
    std::string MRM_LocalPromo::*blockImage;
    std::string MRM_LocalPromo::*blockUrl;
    bool MainRemoteManager::*active;
    std::string MainRemoteManager::*image;
    std::string MainRemoteManager::*url;
};
// MRM_SLOT(One) yields the keys "AdsOneAvctive", "AdsOneImage" and "AdsOneURL" and the members of
// the same names. The spelling "Avctive" is part of the key and has to stay as the document and
// the store have it.
#define MRM_SLOT(slot)                                                                                          \
    {"Ads" #slot "Avctive", "Ads" #slot "Image", "Ads" #slot "URL", &MRM_LocalPromo::Ads##slot##Avctive,        \
     &MRM_LocalPromo::Ads##slot##Image, &MRM_LocalPromo::Ads##slot##URL, &MainRemoteManager::Ads##slot##Avctive, \
     &MainRemoteManager::Ads##slot##Image, &MainRemoteManager::Ads##slot##URL}
// The position is the slot number FixedPromoOf takes: 0 is One, 3 is Four, 4 is the banner.
constexpr std::array<FixedSlot, 5> kFixedSlots{{
    MRM_SLOT(One), MRM_SLOT(Two), MRM_SLOT(Three), MRM_SLOT(Four), MRM_SLOT(Banner),
}};
#undef MRM_SLOT

// The stored random picks of slots One to Four.
struct SavedPick {
    // A pick is an index that means something only within its own pool, so the store holds the
    // image and address it points to, not the number.
    const char* imageKey;
    const char* urlKey;
    int MainRemoteManager::*pick;
};
// The order matters twice: PickOf indexes this table by slot, and LoadRandomPromo rebuilds the
// pool in this order.
constexpr std::array<SavedPick, 4> kSavedPicks{{
    {"SavedPromoOneImage", "SavedPromoOneURL", &MainRemoteManager::promoOne},
    {"SavedPromoTwoImage", "SavedPromoTwoURL", &MainRemoteManager::promoTwo},
    {"SavedPromoThreeImage", "SavedPromoThreeURL", &MainRemoteManager::promoThree},
    {"SavedPromoFourImage", "SavedPromoFourURL", &MainRemoteManager::promoFour},
}};

// Stored booleans: 1 is true, 0 is false, anything else leaves the value as it was.
void ApplyStoredFlag(bool& field, int stored) {
    if (stored == 1) field = true;
    else if (stored == 0) field = false;
}

// A promotion document, or nothing (with a warning naming `url`) when the text is not one.
std::optional<MRM_JsonDataClass> ReadPromotionDocument(const std::string& text, const std::string& url) {
    MRM_JsonDataClass document;
    const auto read = rt::ReadJson(text, document, url);
    if (!read) {
        rt::log::Warning("Promotions: the reply from {} is not a promotion document: {}", url, read.error);
        return std::nullopt;
    }
    // Warnings do not reject the document; whatever could be read is used.
    for (const std::string& warning : read.warnings) rt::log::Warning("Promotions: {}", warning);
    return document;
}

// The player's region as the consent component stored it.
std::string RegionKey(rt::Engine& engine) { return rt::Prefs::GetString(engine, "CountryPromo", "OTHER"); }

// `fn` has to be generic, because the three tables hold entries of different value types.
template <typename Fn> void ForEachSetting(Fn&& fn) {
    for (const auto& s : kSwitches) fn(s);
    for (const auto& s : kTexts) fn(s);
    for (const auto& s : kNumbers) fn(s);
}

// A stored setting over `value`, which an absent key (or, for a switch, a value
// other than 1 or 0) leaves as it is.
void ReadStored(rt::Engine& engine, const char* key, bool& value) {
    // -1 stands for an absent key, and ApplyStoredFlag leaves the value alone for it.
    ApplyStoredFlag(value, rt::Prefs::GetInt(engine, key, -1));
}
void ReadStored(rt::Engine& engine, const char* key, std::string& value) {
    value = rt::Prefs::GetString(engine, key, value);
}
void ReadStored(rt::Engine& engine, const char* key, int& value) { value = rt::Prefs::GetInt(engine, key, value); }

// A reply without any settings block ({}, {"error": "unauthorized"}, an API
// gateway's error object) is no settings document, though it is JSON: reading it
// would turn every setting off for the session.
bool HoldsASettingsBlock(const rt::Json& doc) {
    // One block is enough, even if it is not the player's. A name holding null or a text does not
    // count, because it is no object.
    for (const char* name : {"US", "TR", "OTHER"})
        if (const auto it = doc.find(name); it != doc.end() && it->is_object()) return true;
    return false;
}

}  // namespace

RT_REFLECT(MainRemoteManager) {
    t.Field("fps", &MainRemoteManager::fps);
    t.Field("jsonUrl", &MainRemoteManager::jsonUrl);
    t.Field("LocalPromojsonUrl", &MainRemoteManager::LocalPromojsonUrl);
    t.Field("RandomPromojsonUrl", &MainRemoteManager::RandomPromojsonUrl);
    t.Field("AdmobActive", &MainRemoteManager::AdmobActive);
    t.Field("AdmobAppId", &MainRemoteManager::AdmobAppId);
    t.Field("AdmobBanner", &MainRemoteManager::AdmobBanner);
    t.Field("AdmobBannerActive", &MainRemoteManager::AdmobBannerActive);
    t.Field("AdmobBannerPosition", &MainRemoteManager::AdmobBannerPosition);
    t.Field("AdmobBannerSize", &MainRemoteManager::AdmobBannerSize);
    t.Field("AdmobGecis", &MainRemoteManager::AdmobGecis);
    t.Field("AdmobGecisActive", &MainRemoteManager::AdmobGecisActive);
    t.Field("AdmobReward", &MainRemoteManager::AdmobReward);
    t.Field("AdmobRewardActive", &MainRemoteManager::AdmobRewardActive);
    t.Field("AdmobRewardGecis", &MainRemoteManager::AdmobRewardGecis);
    t.Field("AdmobRewardGecisActive", &MainRemoteManager::AdmobRewardGecisActive);
    t.Field("AdmobNative", &MainRemoteManager::AdmobNative);
    t.Field("AdmobNativeActive", &MainRemoteManager::AdmobNativeActive);
    t.Field("AdmobAppOpen", &MainRemoteManager::AdmobAppOpen);
    t.Field("AdmobAppOpenActive", &MainRemoteManager::AdmobAppOpenActive);
    t.Field("AppOpenShowPauseGame", &MainRemoteManager::AppOpenShowPauseGame);
    t.Field("AppOpenShowStartGame", &MainRemoteManager::AppOpenShowStartGame);
    t.Field("AppOpenSessionCountForStartGame", &MainRemoteManager::AppOpenSessionCountForStartGame);
    t.Field("AdmobShowFirstSecond", &MainRemoteManager::AdmobShowFirstSecond);
    t.Field("AdmobShowBetweenAds", &MainRemoteManager::AdmobShowBetweenAds);
    t.Field("RewardCountDown", &MainRemoteManager::RewardCountDown);
    t.Field("inAppReviewActive", &MainRemoteManager::inAppReviewActive);
    t.Field("inAppReviewSession", &MainRemoteManager::inAppReviewSession);
    t.Field("Update", &MainRemoteManager::Update);
    t.Field("ForceUpdate", &MainRemoteManager::ForceUpdate);
    t.Field("Version", &MainRemoteManager::Version);
    t.Field("GlobalPromoActive", &MainRemoteManager::GlobalPromoActive);
    t.Field("GlobalPromoURL", &MainRemoteManager::GlobalPromoURL);
    t.Field("RandomPromoActive", &MainRemoteManager::RandomPromoActive);
    t.Field("ActiveThirdPartySDK", &MainRemoteManager::ActiveThirdPartySDK);
    t.Field("GameRemoteSettigsLoaded", &MainRemoteManager::GameRemoteSettigsLoaded);
    t.Field("LocalPromoSettigsLoaded", &MainRemoteManager::LocalPromoSettigsLoaded);
    t.Field("RandomPromoSettigsLoaded", &MainRemoteManager::RandomPromoSettigsLoaded);
    t.Field("SettingsSaved", &MainRemoteManager::SettingsSaved);
    t.Field("LocalPromoSaved", &MainRemoteManager::LocalPromoSaved);
    t.Field("RandomPromoSaved", &MainRemoteManager::RandomPromoSaved);
    t.Field("DONTCHANCE", &MainRemoteManager::DONTCHANCE);
    t.Field("CountDownforTryAgainGameSettings", &MainRemoteManager::CountDownforTryAgainGameSettings);
    t.Field("CountDownfoRewardBetween", &MainRemoteManager::CountDownfoRewardBetween);
    t.Field("AdsOneAvctive", &MainRemoteManager::AdsOneAvctive);
    t.Field("AdsOneImage", &MainRemoteManager::AdsOneImage);
    t.Field("AdsOneURL", &MainRemoteManager::AdsOneURL);
    t.Field("AdsTwoAvctive", &MainRemoteManager::AdsTwoAvctive);
    t.Field("AdsTwoImage", &MainRemoteManager::AdsTwoImage);
    t.Field("AdsTwoURL", &MainRemoteManager::AdsTwoURL);
    t.Field("AdsThreeAvctive", &MainRemoteManager::AdsThreeAvctive);
    t.Field("AdsThreeImage", &MainRemoteManager::AdsThreeImage);
    t.Field("AdsThreeURL", &MainRemoteManager::AdsThreeURL);
    t.Field("AdsFourAvctive", &MainRemoteManager::AdsFourAvctive);
    t.Field("AdsFourImage", &MainRemoteManager::AdsFourImage);
    t.Field("AdsFourURL", &MainRemoteManager::AdsFourURL);
    t.Field("AdsBannerAvctive", &MainRemoteManager::AdsBannerAvctive);
    t.Field("AdsBannerImage", &MainRemoteManager::AdsBannerImage);
    t.Field("AdsBannerURL", &MainRemoteManager::AdsBannerURL);
    t.Field("Randomimage", &MainRemoteManager::Randomimage);
    t.Field("Randomurl", &MainRemoteManager::Randomurl);
    t.Field("promoOne", &MainRemoteManager::promoOne);
    t.Field("promoTwo", &MainRemoteManager::promoTwo);
    t.Field("promoThree", &MainRemoteManager::promoThree);
    t.Field("promoFour", &MainRemoteManager::promoFour);
    t.Field("uniqueNumbers", &MainRemoteManager::uniqueNumbers);
    t.Field("finishedNumbers", &MainRemoteManager::finishedNumbers);
    t.Field("AdsControllerTemplate", &MainRemoteManager::AdsControllerTemplate);
    t.Field("SplashPortatit", &MainRemoteManager::SplashPortatit);
    t.Field("SplashLandScape", &MainRemoteManager::SplashLandScape);

    // StartAds, SaveGameRemoteSettigs, SaveLocalPromo and RandomList are also passed to Invoke as
    // text further down, so a rename has to cover both places.
    t.Method("StartAds", &MainRemoteManager::StartAds);
    t.Method("SaveGameRemoteSettigs", &MainRemoteManager::SaveGameRemoteSettigs);
    t.Method("LoadGameRemoteSettings", &MainRemoteManager::LoadGameRemoteSettings);
    t.Method("ResetCountDownRewardAds", &MainRemoteManager::ResetCountDownRewardAds);
    t.Method("DisplayTime", &MainRemoteManager::DisplayTime);
    t.Method("SaveLocalPromo", &MainRemoteManager::SaveLocalPromo);
    t.Method("LoadLocalPromo", &MainRemoteManager::LoadLocalPromo);
    t.Method("RandomList", &MainRemoteManager::RandomList);
    t.Method("SaveRandomPromo", &MainRemoteManager::SaveRandomPromo);
    t.Method("LoadRandomPromo", &MainRemoteManager::LoadRandomPromo);
}

void RegisterRemoteTypes() {
    MainRemoteManager::StaticType();
    MRM_JsonDataClass::StaticType();
    RegisterPromoTypes();
    RewardCountDownLabel::StaticType();
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

void MainRemoteManager::Awake() {
    // A scene that holds a manager is loaded again: the kept one stays.
    duplicate = !rt::KeepSingleInstance(*this, kept);
    // Start and FixedUpdate test the flag too, so a duplicate never counts a session, starts a
    // fetch or sets the frame rate.
    if (duplicate) return;
    const RemoteAddresses& overrides = engine().Registry<RemoteAddresses>();
    // An empty override keeps the address set on the component. This happens in Awake so that the
    // addresses are final before Start launches the first fetch.
    if (!overrides.settings.empty()) jsonUrl = overrides.settings;
    if (!overrides.localPromo.empty()) LocalPromojsonUrl = overrides.localPromo;
    if (!overrides.randomPromo.empty()) RandomPromojsonUrl = overrides.randomPromo;
}

void MainRemoteManager::SetAddresses(rt::Engine& engine, RemoteAddresses addresses) {
    // Awake copies the addresses once, so they have to be set before the manager wakes; a later
    // call does not reach a manager that is already running.
    engine.Registry<RemoteAddresses>() = std::move(addresses);
}

// Start-up sequence.
void MainRemoteManager::Start() {
    if (duplicate) return;
    MRM = this;
    // Counts the starts of a kept manager: the first one stores 1.
    rt::Prefs::SetInt(engine(), "Session", rt::Prefs::GetInt(engine(), "Session", 0) + 1);
    // An absent key reads as 0, so these flags become false when nothing was ever stored, whatever
    // the scene had set.
    ApplyStoredFlag(SettingsSaved, rt::Prefs::GetInt(engine(), "SavedGameRemote", 0));
    ApplyStoredFlag(LocalPromoSaved, rt::Prefs::GetInt(engine(), "LocalPromoSaved", 0));
    ApplyStoredFlag(RandomPromoSaved, rt::Prefs::GetInt(engine(), "RandomPromoSaved", 0));
    // The ad controller comes at 7 seconds whether or not settings have arrived. The fetch begins
    // after 3, which leaves its reply about 4 seconds to be in place first.
    Invoke("StartAds", 7);
    StartRoutine(getData());
}

void MainRemoteManager::FixedUpdate() {
    if (duplicate) return;
    // Set on every fixed step, so a change of `fps` takes effect at the next one and a frame rate
    // set elsewhere is overwritten. A value outside the three gives 60.
    switch (fps) {
        case FPS::Fps30: engine().application().targetFrameRate = 30; break;
        case FPS::Fps120: engine().application().targetFrameRate = 120; break;
        case FPS::Fps60:
        default: engine().application().targetFrameRate = 60; break;
    }
}

void MainRemoteManager::StartAds() {
    if (!AdsControllerTemplate) {
        rt::log::Info("Remote settings: no ad controller template is set, so no ad controller starts");
        return;
    }
    Instantiate(*AdsControllerTemplate);
}

// ---------------------------------------------------------------------------
// Settings fetch and retry
// ---------------------------------------------------------------------------

rt::Routine MainRemoteManager::getData() {
    // A retry waits here as well. The countdown that launched it needs only one more second to
    // end, so the old countdown is over before a new failure can start another.
    co_await rt::WaitForSeconds(3);
    const auto request = rt::Http::Get(jsonUrl);
    co_await request;
    if (request->result() == rt::HttpResult::Success) {
        if (processJsonData(request->text())) {
            GameRemoteSettigsLoaded = true;
            co_return;
        }
        // An answer that is not the document (a captive portal's page, a cut-off
        // body) counts as a failed fetch: otherwise the design-time values would
        // hold for the whole run, with no stored copy loaded and no retry.
    } else {
        rt::log::Warning("Remote settings: the request to {} failed ({}: {})", jsonUrl,
                         rt::HttpResultName(request->result()), request->error());
    }
    GameRemoteSettigsLoaded = false;
    // The copy is loaded before the countdown starts, because RemoteSettingsGate takes a positive
    // countdown as the sign that the failure has been handled. Without a stored copy the values in
    // force stay, and no promotion fetch is started from here.
    if (SettingsSaved) LoadGameRemoteSettings();
    StartRoutine(CountDownForCheckGameSetting());
}

// Returns false, with no field changed, when the text is no JSON object or holds no settings
// block. Otherwise it applies the region's block, schedules the save and returns true.
bool MainRemoteManager::processJsonData(const std::string& text) {
    rt::Json doc;
    std::string error;
    std::vector<std::string> warnings;
    if (!rt::ParseJsonObject(text, doc, error, warnings, jsonUrl)) {
        rt::log::Warning("Remote settings: the reply from {} is not a settings document: {}", jsonUrl, error);
        return false;
    }
    if (!HoldsASettingsBlock(doc)) {
        rt::log::Warning("Remote settings: the reply from {} holds none of the settings blocks US, TR and OTHER", jsonUrl);
        return false;
    }
    MRM_JsonDataClass document;
    // This first pass fills a document that starts from defaults and collects the warnings for all
    // regions. The pass below reads only the player's block, over the values in force.
    const auto fieldWarnings = rt::ReadJsonObject(doc, MRM_JsonDataClass::StaticType(), &document, jsonUrl);
    for (const std::string& warning : warnings) rt::log::Warning("Remote settings: {}", warning);
    for (const std::string& warning : fieldWarnings) rt::log::Warning("Remote settings: {}", warning);

    // A member the block leaves out takes its default; a member that is there but
    // cannot be read (wrong type, out of range) keeps the value in force, so a
    // slip in the document never overwrites a good stored copy with 0 or "".
    const std::string region = RegionKey(engine());
    const MRM_Values& block = document.SettingsFor(region);
    const auto members = doc.find(MRM_JsonDataClass::SettingsKeyFor(region));
    // When the document has blocks but not the player's, for instance only US for a TR player,
    // `hasBlock` is false and every setting takes its default.
    const bool hasBlock = members != doc.end() && members->is_object();
    MRM_Values usable = ValuesInForce();
    if (hasBlock) rt::ReadJsonObject(*members, MRM_Values::StaticType(), &usable, jsonUrl);  // warnings logged above
    // With AdmobShowBetweenAds at 30 in force: a block with 45 gives 45, a block without the
    // member gives 0, and a block where the member cannot be read gives 30.
    auto take = [&]<typename V>(const char* key, V MRM_Values::*member) -> V {
        return hasBlock && members->contains(key) ? usable.*member : block.*member;
    };
    ForEachSetting([&](const auto& s) { this->*s.field = take(s.key, s.block); });
    DONTCHANCE = take("DONTCHANCE", &MRM_Values::DONTCHANCE);
    rt::log::Info("Remote settings: read from {} for region {}", jsonUrl, region);
    // The delayed call stores the fields as they are at that time, and it is also what leads on to
    // the promotion fetch after a good reply.
    Invoke("SaveGameRemoteSettigs", 3);
    return true;
}

MRM_Values MainRemoteManager::ValuesInForce() const {
    MRM_Values values;
    ForEachSetting([&](const auto& s) {
        values.*s.block = this->*s.field;
        // The stored copy outranks the fields: after a good first fetch it has not been loaded, so
        // the fields may still hold the scene's values.
        if (SettingsSaved) ReadStored(engine(), s.key, values.*s.block);
    });
    // DONTCHANCE has no stored counterpart, so the field is the only source.
    values.DONTCHANCE = DONTCHANCE;
    return values;
}

rt::Routine MainRemoteManager::CountDownForCheckGameSetting() {
    // The count reaches 1 after 59 seconds and launches getData, then drops to 0 a second later
    // and the loop ends. With getData's own wait of 3 seconds, the next request leaves about 62
    // seconds after the failure. Another failure starts a fresh countdown, so retries go on until
    // a fetch succeeds.
    CountDownforTryAgainGameSettings = 60;
    for (;;) {
        if (CountDownforTryAgainGameSettings <= 0) co_return;
        if (CountDownforTryAgainGameSettings == 1) StartRoutine(getData());
        co_await rt::WaitForSeconds(1);
        --CountDownforTryAgainGameSettings;
    }
}

// ---------------------------------------------------------------------------
// Stored copy
// ---------------------------------------------------------------------------

void MainRemoteManager::SaveGameRemoteSettigs() {
    // Without the document's permission the method ends here, before both the write and the
    // promotion fetch.
    if (!DONTCHANCE) return;
    {
        // One commit: a copy is stored whole or not at all.
        rt::PrefsTransaction copy(rt::Prefs::Store(engine()));
        for (const auto& s : kSwitches) rt::Prefs::SetInt(engine(), s.key, this->*s.field ? 1 : 0);
        for (const auto& s : kTexts) rt::Prefs::SetString(engine(), s.key, this->*s.field);
        for (const auto& s : kNumbers) rt::Prefs::SetInt(engine(), s.key, this->*s.field);
        // Written in the same transaction as the values, so the marker that Start reads cannot
        // stand without them.
        rt::Prefs::SetInt(engine(), "SavedGameRemote", 1);
        if (!copy.Commit()) rt::log::Error("Remote settings: the settings could not be stored");
    }
    // Runs after a failed commit too: the settings in memory are good even if they could not be
    // stored.
    StartPromotionFetch();
}

void MainRemoteManager::LoadGameRemoteSettings() {
    // An absent switch reads as 0 and is turned off, while an absent text or number keeps its
    // current value.
    for (const auto& s : kSwitches) ApplyStoredFlag(this->*s.field, rt::Prefs::GetInt(engine(), s.key, 0));
    for (const auto& s : kTexts) this->*s.field = rt::Prefs::GetString(engine(), s.key, this->*s.field);
    for (const auto& s : kNumbers) this->*s.field = rt::Prefs::GetInt(engine(), s.key, this->*s.field);
    rt::log::Info("Remote settings: the stored copy is in force");
    StartPromotionFetch();
}

void MainRemoteManager::StartPromotionFetch() {
    // The random pool takes precedence: when it is active, the fixed promotions are not requested
    // from here, whatever GlobalPromoActive says.
    if (RandomPromoActive) {
        StartRoutine(RandomPromo());
        return;
    }
    // Overwrites the address for the rest of the run, so later fetches of the fixed promotions use
    // it as well.
    if (GlobalPromoActive) LocalPromojsonUrl = GlobalPromoURL;
    // Fixed promotions that were already loaded in this run are not fetched again.
    if (!LocalPromoSettigsLoaded) StartRoutine(LocalPromo());
}

// ---------------------------------------------------------------------------
// Promotions
// ---------------------------------------------------------------------------

rt::Routine MainRemoteManager::LocalPromo() {
    // Both kinds share one routine; the member pointers tell it which address, parser, loaded flag
    // and fallback to use.
    return FetchPromotions(&MainRemoteManager::LocalPromojsonUrl, "fixed", &MainRemoteManager::processLocalPromoJsonData,
                           &MainRemoteManager::LocalPromoSettigsLoaded, &MainRemoteManager::LoadLocalPromo);
}

rt::Routine MainRemoteManager::RandomPromo() {
    return FetchPromotions(&MainRemoteManager::RandomPromojsonUrl, "random",
                           &MainRemoteManager::processRandomPromoJsonData, &MainRemoteManager::RandomPromoSettigsLoaded,
                           &MainRemoteManager::LoadRandomPromo);
}

rt::Routine MainRemoteManager::FetchPromotions(std::string MainRemoteManager::*address, const char* kind,
                                               bool (MainRemoteManager::*process)(const std::string&),
                                               bool MainRemoteManager::*loaded, void (MainRemoteManager::*fallback)()) {
    co_await rt::WaitForSeconds(0.5f);
    // Read only after the wait, so an address changed in between is the one used. The copy keeps
    // the request and its log lines on the same address if the field changes while the reply is
    // pending.
    const std::string url = this->*address;
    rt::log::Info("Promotions: fetching the {} promotions from {}", kind, url);
    const auto request = rt::Http::Get(url);
    co_await request;
    // A reply that is not a promotion document counts as a failed fetch, so the
    // stored copy stays in force.
    if (request->result() == rt::HttpResult::Success && (this->*process)(request->text())) {
        this->*loaded = true;
        co_return;
    }
    // Only a failed request is reported here; a reply that could not be parsed was already logged
    // by the parser.
    if (request->result() != rt::HttpResult::Success)
        rt::log::Warning("Promotions: the request to {} failed ({}: {})", url, rt::HttpResultName(request->result()),
                         request->error());
    // The flag is cleared before the fallback runs, so StartPromotionFetch may request the fixed
    // promotions again later.
    this->*loaded = false;
    (this->*fallback)();
}

bool MainRemoteManager::processLocalPromoJsonData(const std::string& text) {
    const auto document = ReadPromotionDocument(text, LocalPromojsonUrl);
    if (!document) return false;
    const std::string region = RegionKey(engine());
    // A reference into `document`, which has to stay alive until the loop has copied the texts.
    const MRM_LocalPromo& block = document->LocalPromoFor(region);
    for (const FixedSlot& s : kFixedSlots) {
        this->*s.active = block.*s.blockActive;
        this->*s.image = block.*s.blockImage;
        this->*s.url = block.*s.blockUrl;
    }
    rt::log::Info("Promotions: fixed promotions read from {} for region {}", LocalPromojsonUrl, region);
    // SaveLocalPromo checks DONTCHANCE itself, so the call is scheduled either way.
    Invoke("SaveLocalPromo", 1);
    return true;
}

void MainRemoteManager::SaveLocalPromo() {
    if (!DONTCHANCE) return;
    // The five slots and their marker go into one commit, as with the settings.
    rt::PrefsTransaction copy(rt::Prefs::Store(engine()));
    for (const FixedSlot& s : kFixedSlots) rt::Prefs::SetInt(engine(), s.activeKey, this->*s.active ? 1 : 0);
    for (const FixedSlot& s : kFixedSlots) {
        rt::Prefs::SetString(engine(), s.imageKey, this->*s.image);
        rt::Prefs::SetString(engine(), s.urlKey, this->*s.url);
    }
    rt::Prefs::SetInt(engine(), "LocalPromoSaved", 1);
    if (!copy.Commit()) rt::log::Error("Promotions: the fixed promotions could not be stored");
}

void MainRemoteManager::LoadLocalPromo() {
    for (const FixedSlot& s : kFixedSlots) {
        // LocalPromoSaved is not consulted: with no stored copy each slot reads 0 and is switched
        // off, while its image and address keep their current texts.
        ApplyStoredFlag(this->*s.active, rt::Prefs::GetInt(engine(), s.activeKey, 0));
        this->*s.image = rt::Prefs::GetString(engine(), s.imageKey, this->*s.image);
        this->*s.url = rt::Prefs::GetString(engine(), s.urlKey, this->*s.url);
    }
    rt::log::Info("Promotions: the stored fixed promotions are in force");
}

bool MainRemoteManager::processRandomPromoJsonData(const std::string& text) {
    const auto document = ReadPromotionDocument(text, RandomPromojsonUrl);
    if (!document) return false;
    Randomimage.clear();
    Randomurl.clear();
    // From here until RandomList has drawn, the four picks are still indices into the previous
    // pool; the flag marks them as not belonging to the lists.
    picksMatchPool = false;
    const std::string region = RegionKey(engine());
    for (const MRM_RandomPromo& entry : document->RandomPoolFor(region)) {
        // Image and address of one entry share an index in the two lists, so both must grow
        // together.
        Randomimage.push_back(entry.image);
        Randomurl.push_back(entry.url);
    }
    rt::log::Info("Promotions: a pool of {} random promotions read from {} for region {}", Randomimage.size(),
                  RandomPromojsonUrl, region);
    Invoke("RandomList", 1);
    return true;
}

void MainRemoteManager::RandomList() {
    // picksMatchPool stays false on this path after a new pool was read, so the old picks are not
    // taken for picks of the small pool.
    if (Randomimage.size() < 4) {
        rt::log::Info("Promotions: a pool of {} random promotions is too small to draw four; the fixed ones are shown",
                      Randomimage.size());
        return;
    }
    uniqueNumbers.clear();
    finishedNumbers.clear();
    for (int i = 0; i < int(Randomimage.size()); ++i) uniqueNumbers.push_back(i);
    // Draws without repetition by removing each drawn index. With six entries the list is 0 to 5;
    // drawing position 2 takes 2 and leaves 0, 1, 3, 4, 5, so position 2 in the next draw takes 3.
    // The pool holds at least four, so the list cannot run out.
    for (int draw = 0; draw < 4; ++draw) {
        const int at = engine().random().Range(0, int(uniqueNumbers.size()));
        finishedNumbers.push_back(uniqueNumbers[size_t(at)]);
        uniqueNumbers.erase(uniqueNumbers.begin() + at);
    }
    promoOne = finishedNumbers[0];
    promoTwo = finishedNumbers[1];
    promoThree = finishedNumbers[2];
    promoFour = finishedNumbers[3];
    // Set last, once all four picks point into the current lists.
    picksMatchPool = true;
}

void MainRemoteManager::SaveRandomPromo() {
    rt::PrefsTransaction copy(rt::Prefs::Store(engine()));
    for (const SavedPick& s : kSavedPicks) {
        const int pick = this->*s.pick;
        // A pick outside the pool is stored as an empty text, because Entry checks the range.
        rt::Prefs::SetString(engine(), s.imageKey, Entry(Randomimage, pick));
        rt::Prefs::SetString(engine(), s.urlKey, Entry(Randomurl, pick));
    }
    rt::Prefs::SetInt(engine(), "RandomPromoSaved", 1);
    if (!copy.Commit()) rt::log::Error("Promotions: the random promotion picks could not be stored");
}

void MainRemoteManager::LoadRandomPromo() {
    // Four entries are what an earlier restore leaves behind, so a repeated failure does not
    // rebuild the pool. A fetched pool of exactly four is kept for the same reason.
    if (!RandomPromoSaved || Randomimage.size() == 4) return;
    // The restored pool is filled in the order of kSavedPicks, so each slot's pick is simply its
    // own position.
    promoOne = 0;
    promoTwo = 1;
    promoThree = 2;
    promoFour = 3;
    // The stored picks become the whole pool: entries of an earlier pool left in
    // the lists would otherwise sit at the picks' places.
    Randomimage.clear();
    Randomurl.clear();
    // An absent key still adds an empty entry; skipping it would shift the later entries away from
    // their picks.
    for (const SavedPick& s : kSavedPicks) Randomimage.push_back(rt::Prefs::GetString(engine(), s.imageKey, ""));
    for (const SavedPick& s : kSavedPicks) Randomurl.push_back(rt::Prefs::GetString(engine(), s.urlKey, ""));
    picksMatchPool = true;
    rt::log::Info("Promotions: the four stored random promotions are in force");
    // Slots that decided before the fetch failed show the restored picks now.
    RefreshDecidedPromoSlots(engine());
}

FixedPromo MainRemoteManager::FixedPromoOf(int slot) const {
    // A slot outside 0 to 4 gives an empty promotion instead of an access past the table.
    if (slot < 0 || slot >= int(kFixedSlots.size())) return {};
    const FixedSlot& s = kFixedSlots[size_t(slot)];
    return {this->*s.active, this->*s.image, this->*s.url};
}

int MainRemoteManager::PickOf(int slot) const {
    // Only slots 0 to 3 have a random pick. The banner, slot 4, gets -1, which Entry turns into an
    // empty text.
    if (slot < 0 || slot >= int(kSavedPicks.size())) return -1;
    return this->*kSavedPicks[size_t(slot)].pick;
}

std::string MainRemoteManager::Entry(const std::vector<std::string>& list, int index) {
    // The sign is tested before the cast, since a negative index would become a huge unsigned
    // number.
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : std::string();
}

// ---------------------------------------------------------------------------
// Rewarded countdown
// ---------------------------------------------------------------------------

void MainRemoteManager::ResetCountDownRewardAds() {
    // Copied at the reset, so a settings change during the countdown counts from the next reset
    // on.
    CountDownfoRewardBetween = AdmobShowBetweenAds;
    StartRoutine(CountDownStep());
}

rt::Routine MainRemoteManager::CountDownStep() {
    for (;;) {
        // The wait comes first, so the label changes one second after the reset. Starting from 2,
        // it shows 1, then 0, then 0 once more a second later, when the routine ends.
        co_await rt::WaitForSeconds(1);
        if (CountDownfoRewardBetween <= 0) {
            DisplayTime(CountDownfoRewardBetween);
            co_return;
        }
        --CountDownfoRewardBetween;
        DisplayTime(CountDownfoRewardBetween);
    }
}

std::string MainRemoteManager::FormatTime(int seconds) {
    // Minutes round down and the remainder keeps the sign of `seconds`, so a
    // negative count (a negative AdmobShowBetweenAds) still reads as a time.
    const int minutes = int(std::floor(seconds / 60.0));
    // For 125 seconds the minutes are 2 and the rest is 5, shown as "02:05". There is no hours
    // part: 3600 gives "60:00".
    const int rest = seconds % 60;
    auto two = [](int v) { return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v); };
    return two(minutes) + ":" + two(rest);
}

void MainRemoteManager::DisplayTime(int seconds) {
    // The label is optional; without one the countdown still runs.
    if (RewardCountDown) RewardCountDown->text = FormatTime(seconds);
}
