// How the local test ad network behaves: which adapters it reports and whether
// each becomes ready, and per format the share of requests it fills, how long a
// load takes and how often a show fails; how long a full-screen creative stays up.
// Read from a JSON file (assets/ads/test-network.json, or --ads-config FILE).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace ads {

struct TestAdapterConfig {
    RT_RECORD(TestAdapterConfig)
    std::string name = "TestNetwork";
    bool ready = true;  // reported ready when initialisation completes
};

struct TestFormatConfig {
    RT_RECORD(TestFormatConfig)
    float fillRate = 1;         // 0..1: share of requests that get an ad
    float latency = 0.3f;       // seconds (real time) from request to answer
    float showFailureRate = 0;  // 0..1: share of shows that fail to present
};

struct TestNetworkConfig {
    RT_RECORD(TestNetworkConfig)
    std::vector<TestAdapterConfig> adapters{TestAdapterConfig{}};
    float initLatency = 0.2f;   // seconds until initialisation reports
    TestFormatConfig banner;
    TestFormatConfig interstitial;
    TestFormatConfig rewarded;
    TestFormatConfig rewardedInterstitial;
    TestFormatConfig appOpen;
    float closeAfter = 3;       // seconds before a full-screen creative offers its close control
    float displayTime = 5;      // seconds a creative plays: rewarded ones pay only when seen this long;
                                // headless runs close creatives after it
    bool rewardAfterClose = false;  // report the reward after the close, as some networks do
    int paidValueMicros = 1500; // value of each paid event
    std::string currencyCode = "USD";

    const TestFormatConfig& Format(int format) const;

    // Reads `file`; a missing or broken file is reported in the log (naming the
    // file and the problem) and the defaults above are used.
    static TestNetworkConfig Load(const std::filesystem::path& file);
};

}  // namespace ads
