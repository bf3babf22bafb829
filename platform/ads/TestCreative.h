// The test network's pictures: a full-screen creative (format, unit id, "Test ad",
// a close control that appears later) and a banner at the top or bottom edge in
// its size. Both are interface objects kept across scene loads, drawn above the
// game's canvases, so that scripts and players click them like any control.
#pragma once

#include <functional>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/runtime/core/Handle.h"

namespace rt {
class Engine;
class GameObject;
class Text;
}  // namespace rt

namespace ads {

struct FullScreenCreative {
    rt::Ref<rt::GameObject> root;       // "TestAd"
    rt::Ref<rt::GameObject> close;      // "TestAd/Close", inactive until offered
    rt::Ref<rt::Text> countdown;        // "TestAd/Countdown"
};

FullScreenCreative BuildFullScreenCreative(rt::Engine& engine, AdFormat format, const std::string& unitId, std::function<void()> onClose);

// "TestBanner" with its "Banner" child; `onTap` runs when the player taps it.
rt::GameObject* BuildBannerView(rt::Engine& engine, const std::string& unitId, AdSize size, AdPosition position, std::function<void()> onTap);

// Sorting orders of the test network's canvases: above every game canvas.
inline constexpr int kBannerSortingOrder = 900;
inline constexpr int kCreativeSortingOrder = 1000;

}  // namespace ads
