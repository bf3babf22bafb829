/*
 * Binds the members of the remote settings document to their JSON names and picks the members that
 * belong to a region. The reflection tables let the JSON reader fill a document; the selectors
 * then turn the player's region key into a settings block, a set of fixed promotions or a random
 * pool. They share one rule, an exact match for TR and USA and OTHER for the rest, so a new region
 * has to be added to each selection.
 */
#include "services/remote/MRM_JsonDataClass.h"

// MainRemoteManager looks up the same spellings in the raw block to tell an absent member from an
// unreadable one, so a name changed here alone would break that lookup.
RT_REFLECT(MRM_Values) {
    t.Field("AdmobActive", &MRM_Values::AdmobActive);
    t.Field("AdmobAppId", &MRM_Values::AdmobAppId);
    t.Field("AdmobBanner", &MRM_Values::AdmobBanner);
    t.Field("AdmobBannerActive", &MRM_Values::AdmobBannerActive);
    t.Field("AdmobBannerPosition", &MRM_Values::AdmobBannerPosition);
    t.Field("AdmobBannerSize", &MRM_Values::AdmobBannerSize);
    t.Field("AdmobGecis", &MRM_Values::AdmobGecis);
    t.Field("AdmobGecisActive", &MRM_Values::AdmobGecisActive);
    t.Field("AdmobReward", &MRM_Values::AdmobReward);
    t.Field("AdmobRewardActive", &MRM_Values::AdmobRewardActive);
    t.Field("AdmobRewardGecis", &MRM_Values::AdmobRewardGecis);
    t.Field("AdmobRewardGecisActive", &MRM_Values::AdmobRewardGecisActive);
    t.Field("AdmobNative", &MRM_Values::AdmobNative);
    t.Field("AdmobNativeActive", &MRM_Values::AdmobNativeActive);
    t.Field("AdmobAppOpen", &MRM_Values::AdmobAppOpen);
    t.Field("AdmobAppOpenActive", &MRM_Values::AdmobAppOpenActive);
    t.Field("AppOpenShowPauseGame", &MRM_Values::AppOpenShowPauseGame);
    t.Field("AppOpenShowStartGame", &MRM_Values::AppOpenShowStartGame);
    t.Field("AppOpenSessionCountForStartGame", &MRM_Values::AppOpenSessionCountForStartGame);
    t.Field("AdmobShowFirstSecond", &MRM_Values::AdmobShowFirstSecond);
    t.Field("AdmobShowBetweenAds", &MRM_Values::AdmobShowBetweenAds);
    t.Field("inAppReviewActive", &MRM_Values::inAppReviewActive);
    t.Field("inAppReviewSession", &MRM_Values::inAppReviewSession);
    t.Field("Update", &MRM_Values::Update);
    t.Field("ForceUpdate", &MRM_Values::ForceUpdate);
    t.Field("Version", &MRM_Values::Version);
    t.Field("GlobalPromoActive", &MRM_Values::GlobalPromoActive);
    t.Field("GlobalPromoURL", &MRM_Values::GlobalPromoURL);
    t.Field("RandomPromoActive", &MRM_Values::RandomPromoActive);
    t.Field("ActiveThirdPartySDK", &MRM_Values::ActiveThirdPartySDK);
    t.Field("DONTCHANCE", &MRM_Values::DONTCHANCE);
}

// The spelling Avctive belongs to the document format and is a preference key in MainRemoteManager
// too, so it has to stay the same in both places.
RT_REFLECT(MRM_LocalPromo) {
    t.Field("AdsOneAvctive", &MRM_LocalPromo::AdsOneAvctive);
    t.Field("AdsOneImage", &MRM_LocalPromo::AdsOneImage);
    t.Field("AdsOneURL", &MRM_LocalPromo::AdsOneURL);
    t.Field("AdsTwoAvctive", &MRM_LocalPromo::AdsTwoAvctive);
    t.Field("AdsTwoImage", &MRM_LocalPromo::AdsTwoImage);
    t.Field("AdsTwoURL", &MRM_LocalPromo::AdsTwoURL);
    t.Field("AdsThreeAvctive", &MRM_LocalPromo::AdsThreeAvctive);
    t.Field("AdsThreeImage", &MRM_LocalPromo::AdsThreeImage);
    t.Field("AdsThreeURL", &MRM_LocalPromo::AdsThreeURL);
    t.Field("AdsFourAvctive", &MRM_LocalPromo::AdsFourAvctive);
    t.Field("AdsFourImage", &MRM_LocalPromo::AdsFourImage);
    t.Field("AdsFourURL", &MRM_LocalPromo::AdsFourURL);
    t.Field("AdsBannerAvctive", &MRM_LocalPromo::AdsBannerAvctive);
    t.Field("AdsBannerImage", &MRM_LocalPromo::AdsBannerImage);
    t.Field("AdsBannerURL", &MRM_LocalPromo::AdsBannerURL);
}

RT_REFLECT(MRM_RandomPromo) {
    t.Field("image", &MRM_RandomPromo::image);
    t.Field("url", &MRM_RandomPromo::url);
}

// The settings reply and both promotion replies are read through this one table; each fills the
// blocks it holds and leaves the others at their defaults.
RT_REFLECT(MRM_JsonDataClass) {
    t.Field("US", &MRM_JsonDataClass::US);
    t.Field("TR", &MRM_JsonDataClass::TR);
    t.Field("OTHER", &MRM_JsonDataClass::OTHER);
    t.Field("MRMUS", &MRM_JsonDataClass::MRMUS);
    t.Field("MRMTR", &MRM_JsonDataClass::MRMTR);
    t.Field("MRMOTHER", &MRM_JsonDataClass::MRMOTHER);
    t.Field("MRMRNDMUS", &MRM_JsonDataClass::MRMRNDMUS);
    t.Field("MRMRNDMTR", &MRM_JsonDataClass::MRMRNDMTR);
    t.Field("MRMRNDMOTHER", &MRM_JsonDataClass::MRMRNDMOTHER);
}

// Returns string literals, so the pointer stays valid without an owner.
const char* MRM_JsonDataClass::SettingsKeyFor(std::string_view regionKey) {
    if (regionKey == "TR") return "TR";
    if (regionKey == "USA") return "US";
    return "OTHER";
}

// Goes through SettingsKeyFor so that this block and the one the manager finds by name in the raw
// JSON are the same.
const MRM_Values& MRM_JsonDataClass::SettingsFor(std::string_view regionKey) const {
    const std::string_view key = SettingsKeyFor(regionKey);
    return key == "TR" ? TR : key == "US" ? US : OTHER;
}

// The reference points into this document, which has to outlive it.
const MRM_LocalPromo& MRM_JsonDataClass::LocalPromoFor(std::string_view regionKey) const {
    if (regionKey == "TR") return MRMTR;
    if (regionKey == "USA") return MRMUS;
    return MRMOTHER;
}

// The pool keeps the document's order and may be empty; the manager's RandomList draws only from
// four entries or more.
const std::vector<MRM_RandomPromo>& MRM_JsonDataClass::RandomPoolFor(std::string_view regionKey) const {
    if (regionKey == "TR") return MRMRNDMTR;
    if (regionKey == "USA") return MRMRNDMUS;
    return MRMRNDMOTHER;
}
