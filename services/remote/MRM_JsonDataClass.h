// The remote settings document: one shape for the settings, the fixed promotions
// and the random promotion pools, each per region. Every member starts false, 0,
// empty or an empty pool, so a member or block the document leaves out reads as
// that default. Read with rt::ReadJson (lenient: unknown members are ignored).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Reflection.h"

// The settings block of one region.
struct MRM_Values {
    RT_RECORD(MRM_Values)
    bool AdmobActive = false;
    std::string AdmobAppId;
    std::string AdmobBanner;
    bool AdmobBannerActive = false;
    std::string AdmobBannerPosition;  // "Top" or "Bottom"
    std::string AdmobBannerSize;      // "BANNER", "SMART_BANNER" or "FULL_BANNER"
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
    int AdmobShowBetweenAds = 0;  // seconds of the rewarded countdown
    bool inAppReviewActive = false;
    int inAppReviewSession = 0;
    bool Update = false;
    bool ForceUpdate = false;
    std::string Version;  // newest published version, a decimal number as text
    bool GlobalPromoActive = false;
    std::string GlobalPromoURL;
    bool RandomPromoActive = false;
    bool ActiveThirdPartySDK = false;
    bool DONTCHANCE = false;  // the document allows storing these settings on the device
};

// The fixed promotions of one region: four slots and a banner slot.
struct MRM_LocalPromo {
    RT_RECORD(MRM_LocalPromo)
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
};

// One entry of a random promotion pool.
struct MRM_RandomPromo {
    RT_RECORD(MRM_RandomPromo)
    std::string image;
    std::string url;
};

struct MRM_JsonDataClass {
    RT_RECORD(MRM_JsonDataClass)
    MRM_Values US;  // region key "USA"
    MRM_Values TR;
    MRM_Values OTHER;
    MRM_LocalPromo MRMUS;
    MRM_LocalPromo MRMTR;
    MRM_LocalPromo MRMOTHER;
    std::vector<MRM_RandomPromo> MRMRNDMUS;
    std::vector<MRM_RandomPromo> MRMRNDMTR;
    std::vector<MRM_RandomPromo> MRMRNDMOTHER;

    // The members for a region key (stored under "CountryPromo"): "TR" and "USA"
    // pick their own, any other text, "OTHER" included, the OTHER members. The
    // comparison is exact: "US" or "tr" pick OTHER.
    const MRM_Values& SettingsFor(std::string_view regionKey) const;
    static const char* SettingsKeyFor(std::string_view regionKey);  // "US", "TR" or "OTHER"
    const MRM_LocalPromo& LocalPromoFor(std::string_view regionKey) const;
    const std::vector<MRM_RandomPromo>& RandomPoolFor(std::string_view regionKey) const;
};
