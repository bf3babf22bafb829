/*
 * Maps the test network's settings to named fields and fills them from a JSON file. Load begins
 * with a config holding the header's defaults and hands the file's text to the JSON reader, which
 * finds the members through the field tables here. Problems go to the log, and the caller gets a
 * config in every case. Code that handles one ad format then asks Format for the matching
 * settings.
 */
#include "platform/ads/TestNetworkConfig.h"

#include <fstream>
#include <sstream>

#include "platform/ads/AdTypes.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/JsonReader.h"

namespace ads {

RT_REFLECT(TestAdapterConfig) {
    t.Field("name", &TestAdapterConfig::name);
    t.Field("ready", &TestAdapterConfig::ready);
}

RT_REFLECT(TestFormatConfig) {
    t.Field("fillRate", &TestFormatConfig::fillRate);
    t.Field("latency", &TestFormatConfig::latency);
    t.Field("showFailureRate", &TestFormatConfig::showFailureRate);
}

RT_REFLECT(TestNetworkConfig) {
    t.Field("adapters", &TestNetworkConfig::adapters);
    t.Field("initLatency", &TestNetworkConfig::initLatency);
    t.Field("banner", &TestNetworkConfig::banner);
    t.Field("interstitial", &TestNetworkConfig::interstitial);
    t.Field("rewarded", &TestNetworkConfig::rewarded);
    t.Field("rewardedInterstitial", &TestNetworkConfig::rewardedInterstitial);
    t.Field("appOpen", &TestNetworkConfig::appOpen);
    t.Field("closeAfter", &TestNetworkConfig::closeAfter);
    t.Field("displayTime", &TestNetworkConfig::displayTime);
    t.Field("rewardAfterClose", &TestNetworkConfig::rewardAfterClose);
    t.Field("paidValueMicros", &TestNetworkConfig::paidValueMicros);
    t.Field("currencyCode", &TestNetworkConfig::currencyCode);
}

// A number outside the five formats reaches the last return and gets the banner settings, so there
// is a result for any int. The reference points into this config and must not outlive it.
const TestFormatConfig& TestNetworkConfig::Format(int format) const {
    switch (AdFormat(format)) {
        case AdFormat::Banner: return banner;
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::RewardedInterstitial: return rewardedInterstitial;
        case AdFormat::AppOpen: return appOpen;
    }
    return banner;
}

TestNetworkConfig TestNetworkConfig::Load(const std::filesystem::path& file) {
    TestNetworkConfig config;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        rt::log::Error("Ads: the test network settings {} cannot be read; the defaults are used", file.string());
        return config;
    }
    std::stringstream text;
    // An empty file inserts no characters, so the reader is given an empty string.
    text << in.rdbuf();
    const auto read = rt::ReadJson(text.str(), config, file.string());
    if (!read) rt::log::Error("Ads: {}; the test network's defaults are used", read.error);
    // Warnings are logged whether or not the read succeeded.
    for (const std::string& w : read.warnings) rt::log::Warning("Ads: {}", w);
    return config;
}

}  // namespace ads
