// One cross-promotion slot of the garage: four slots One to Four and a banner
// slot. A short while after it starts, the slot takes its promotion from the
// remote settings manager (a pick of the random pool, or the fixed promotion of
// the region), downloads the picture into `icon` and opens the promotion's link
// when tapped. A failed download hides the slot and is retried 4 s later, at most
// ten times per start.
//
// The garage's own promotions ship with the game: a picture address
// "asset:promo/NAME.png" is read from the assets folder instead of the network, so
// the design-time tiles show on a first visit with no reply at all.
//
// The component sits on the slot's own object; `iconObject` is a child that is
// shown only while a picture is on display (hiding the slot's own object would
// stop its retries).
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/ui/Image.h"

namespace rt {
class HttpRequest;
}

// Which slot a controller fills.
enum class SelectPromo { One = 0, Two = 1, Three = 2, Four = 3, BannerPromo = 4 };
RT_ENUM(SelectPromo, "One", "Two", "Three", "Four", "BannerPromo");

class PromoAdsController : public rt::Behaviour {
    RT_TYPE(PromoAdsController, rt::Behaviour)
public:
    // The slot that started last.
    static rt::Ref<PromoAdsController> PAC;

    rt::Ref<rt::Image> icon;  // receives the downloaded picture
    SelectPromo selectPromo = SelectPromo::One;
    rt::Ref<rt::GameObject> iconObject;  // shown while a picture is on display
    int CountDownforTryAgainShowPromo = 0;  // seconds until a failed download is retried
    int TryAgainCount = 0;                  // retries since the slot started

    // A promotion picture is a small file; a larger body is not read to its end.
    static constexpr size_t kMaxPictureBytes = 1024 * 1024;
    // The address form of a picture bundled under assets/promo.
    static constexpr const char* kBundledPrefix = "asset:promo/";

    // Shows the slot's current promotion: a pick of the random pool when random
    // mode is in force (the banner slot is then hidden), else the fixed promotion.
    void StartCallRequest();
    // Opens the promotion's link (bound to the slot's button). Only http and https
    // addresses reach the link handler; anything else is logged and ignored.
    void OpenURL();

    // The link a tap opens; empty until a promotion was shown.
    const std::string& link() const { return OpenUrl; }
    // The delay after its start at which a slot first decides.
    static float DelayOf(SelectPromo slot);
    // Shows the promotion again in every slot of the scene that has decided and is
    // neither downloading nor counting down to a retry (which would decide anew
    // anyway): the manager's call once the stored random picks were restored after
    // the slots had decided (PromoRecords.h).
    friend void RefreshDecidedPromoSlots(rt::Engine& engine);

protected:
    void Start() override;

private:
    void ShowPicture(const std::string& address);
    bool ShowBundledPicture(const std::string& address);
    rt::Routine DownloadPicture(std::string url);
    rt::Routine CountDownForTryAgain();
    void Hide();
    const char* SlotName() const;

    std::string OpenUrl;  // link opened on tap
    rt::RoutineHandle retry;  // the countdown to the next try, while one runs
    bool decided = false;      // StartCallRequest has run since the start
    bool downloading = false;  // a picture request is in flight
};
