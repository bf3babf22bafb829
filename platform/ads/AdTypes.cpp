/*
 * Gives ad formats readable names and implements the chained setters of the request builder.
 */
#include "platform/ads/AdTypes.h"

namespace ads {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::RewardedInterstitial: return "Rewarded interstitial";
        case AdFormat::AppOpen: return "App open";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword) {
    request.keywords.push_back(std::move(keyword));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string key, std::string value) {
    // A repeated key replaces the earlier value, whereas repeated keywords all stay in their list.
    request.extras[std::move(key)] = std::move(value);
    return *this;
}

}  // namespace ads
