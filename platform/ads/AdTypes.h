// The advertising SDK's plain types: requests, sizes and positions, errors, paid
// values, rewards, adapter states, and the thread-safe event lists through which
// advertisements report. Events are raised on the SDK's worker thread, as with a
// real network; whoever listens decides how the news reaches the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/core/Application.h"

namespace ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* AdFormatName(AdFormat format);  // "Banner", "Interstitial", ...
inline bool IsFullScreen(AdFormat format) { return format != AdFormat::Banner; }

// Targeting of one ad request: keywords and extras ("npa" for non-personalised ads).
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;

    class Builder;
};

class AdRequest::Builder {
public:
    Builder& AddKeyword(std::string keyword);
    Builder& AddExtra(std::string key, std::string value);
    AdRequest Build() const { return request; }

private:
    AdRequest request;
};

enum class TagForChildDirectedTreatment { Unspecified, True, False };

// Applies to every request made after it is set.
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};

struct AdSize {
    int width = 320;     // pixels; the smart banner's is the screen's width
    int height = 50;
    bool fullWidth = false;  // as wide as the screen (smart banner)

    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    static AdSize SmartBanner() { return {0, 50, true}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

struct AdError {
    int code = 0;
    std::string message;
};
// Error codes of the test network.
inline constexpr int kErrorNoFill = 3;
inline constexpr int kErrorNotReady = 4;       // shown before it loaded
inline constexpr int kErrorAlreadyShowing = 5; // another full-screen ad is on screen
inline constexpr int kErrorShowFailed = 6;     // the network's configured show failure

// A paid event: the value in micros of the currency.
struct AdValue {
    int64_t value = 0;
    std::string currencyCode;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

enum class AdapterState { NotReady, Ready };
// Adapter names and their states, in the order the network lists its adapters.
using AdapterStatusMap = std::vector<std::pair<std::string, AdapterState>>;
struct InitializationStatus {
    AdapterStatusMap adapters;
    const AdapterStatusMap& getAdapterStatusMap() const { return adapters; }
};

// A list of handlers that may be raised from another thread. Clearing it (as
// destroying an advertisement does) waits for a raise in progress, so no handler
// runs after Clear returns.
template <typename... Args> class AdEvent {
public:
    void Add(std::function<void(Args...)> handler) {
        std::lock_guard lock(mutex);
        handlers.push_back(std::move(handler));
    }
    void Clear() {
        std::lock_guard lock(mutex);
        handlers.clear();
    }
    void Raise(Args... args) {
        std::lock_guard lock(mutex);
        for (auto& h : handlers) h(args...);
    }
    size_t size() const {
        std::lock_guard lock(mutex);
        return handlers.size();
    }

private:
    mutable std::recursive_mutex mutex;
    std::vector<std::function<void(Args...)>> handlers;
};

}  // namespace ads
