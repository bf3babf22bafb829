#include "services/remote/PromoAdsController.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/services/Http.h"
#include "services/remote/MainRemoteManager.h"

rt::Ref<PromoAdsController> PromoAdsController::PAC;

RT_REFLECT(PromoAdsController) {
    t.Field("icon", &PromoAdsController::icon);
    t.Field("selectPromo", &PromoAdsController::selectPromo);
    t.Field("iconObject", &PromoAdsController::iconObject);
    t.Field("CountDownforTryAgainShowPromo", &PromoAdsController::CountDownforTryAgainShowPromo);
    t.Field("TryAgainCount", &PromoAdsController::TryAgainCount);
    t.Method("StartCallRequest", &PromoAdsController::StartCallRequest);
    t.Method("OpenURL", &PromoAdsController::OpenURL);
}

float PromoAdsController::DelayOf(SelectPromo slot) {
    switch (slot) {
        case SelectPromo::One: return 2;
        case SelectPromo::Two: return 2.5f;
        case SelectPromo::Three: return 3;
        case SelectPromo::Four: return 3.5f;
        case SelectPromo::BannerPromo: return 1;
    }
    return 2;
}

const char* PromoAdsController::SlotName() const {
    switch (selectPromo) {
        case SelectPromo::One: return "One";
        case SelectPromo::Two: return "Two";
        case SelectPromo::Three: return "Three";
        case SelectPromo::Four: return "Four";
        case SelectPromo::BannerPromo: return "BannerPromo";
    }
    return "?";
}

void PromoAdsController::Start() {
    PAC = this;
    TryAgainCount = 0;
    // Before the manager has started there is nothing to show, now or later.
    if (!MainRemoteManager::MRM) return;
    Invoke("StartCallRequest", DelayOf(selectPromo));
}

void PromoAdsController::StartCallRequest() {
    MainRemoteManager* manager = MainRemoteManager::MRM.Get();
    if (!manager) return;
    decided = true;
    const int slot = int(selectPromo);
    if (manager->RandomModeInForce()) {
        if (selectPromo == SelectPromo::BannerPromo) {
            Hide();
        } else {
            const int pick = manager->PickOf(slot);
            ShowPicture(MainRemoteManager::Entry(manager->Randomimage, pick));
            OpenUrl = MainRemoteManager::Entry(manager->Randomurl, pick);
        }
        manager->SaveRandomPromo();
        return;
    }
    const FixedPromo promo = manager->FixedPromoOf(slot);
    if (!promo.active) {
        Hide();
        return;
    }
    ShowPicture(promo.image);
    OpenUrl = promo.url;
}

void PromoAdsController::OpenURL() {
    if (OpenUrl.empty()) return;
    // A link from a remote document must not hand the desktop anything but a web page.
    if (!rt::IsOpenableURL(OpenUrl)) {
        rt::log::Warning("Promotions: slot {} does not open \"{}\": not an http or https address", SlotName(),
                         OpenUrl);
        return;
    }
    rt::OpenURL(engine().application(), OpenUrl);
}

void PromoAdsController::ShowPicture(const std::string& address) {
    if (address.rfind(kBundledPrefix, 0) != 0) {
        StartRoutine(DownloadPicture(address));
        return;
    }
    // A bundled picture that is missing will not turn up later: no retries.
    if (ShowBundledPicture(address)) {
        if (iconObject) iconObject->SetActive(true);
    } else {
        Hide();
    }
}

// Only a plain file name under assets/promo is read, whoever wrote the address: a
// remote document cannot point the game at any other file.
bool PromoAdsController::ShowBundledPicture(const std::string& address) {
    const std::string name = address.substr(std::char_traits<char>::length(kBundledPrefix));
    const bool plain = !name.empty() && name.size() <= 64 && name.front() != '.' &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
                       });
    if (!plain || name.find("..") != std::string::npos) {
        rt::log::Warning("Promotions: slot {}: \"{}\" is not a picture of the game's own", SlotName(), address);
        return false;
    }
    const std::filesystem::path file = engine().config().assetsDir / "promo" / name;
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::string error = in ? "" : "cannot be read";
    std::shared_ptr<rt::Picture> picture;
    if (in && bytes.size() <= kMaxPictureBytes)
        picture = rt::DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    else if (in)
        error = "too large";
    if (picture && icon && icon->SetOverridePicture(picture)) return true;
    rt::log::Warning("Promotions: slot {}: the picture \"{}\" cannot be shown ({})", SlotName(), address,
                     error.empty() ? "no picture widget" : error);
    return false;
}

void PromoAdsController::Hide() {
    if (iconObject) iconObject->SetActive(false);
}

// The runtime checks a picture before decoding it: not a PNG or JPEG, a header
// claiming more than its size cap, a truncated file or a body above the download
// cap all end the request as a failure, which hides the slot and retries.
rt::Routine PromoAdsController::DownloadPicture(std::string url) {
    downloading = true;
    rt::HttpOptions options = rt::Http::Defaults();
    options.maxBytes = kMaxPictureBytes;
    const auto request = rt::Http::GetPicture(url, options);
    co_await request;
    downloading = false;
    const bool shown = request->result() == rt::HttpResult::Success && icon && icon->SetOverridePicture(request->picture());
    if (shown) {
        if (iconObject) iconObject->SetActive(true);
        co_return;
    }
    if (request->result() != rt::HttpResult::Success)
        rt::log::Warning("Promotions: slot {}: the picture \"{}\" failed ({}: {})", SlotName(), url,
                         rt::HttpResultName(request->result()), request->error());
    else
        rt::log::Warning("Promotions: slot {}: the picture \"{}\" cannot be shown", SlotName(), url);
    Hide();
    if (TryAgainCount > 9) co_return;
    // One countdown at a time: the one that asked for this try is still in its
    // last second and would count the new one down twice as fast.
    StopRoutine(retry);
    retry = StartRoutine(CountDownForTryAgain());
}

rt::Routine PromoAdsController::CountDownForTryAgain() {
    CountDownforTryAgainShowPromo = 5;
    for (;;) {
        if (CountDownforTryAgainShowPromo <= 0) co_return;
        if (CountDownforTryAgainShowPromo == 1) {
            StartCallRequest();
            ++TryAgainCount;
        }
        co_await rt::WaitForSeconds(1);
        --CountDownforTryAgainShowPromo;
    }
}

void RegisterPromoTypes() { PromoAdsController::StaticType(); }

void RefreshDecidedPromoSlots(rt::Engine& engine) {
    for (PromoAdsController* slot : engine.FindObjectsOfType<PromoAdsController>())
        if (slot->decided && !slot->downloading && slot->CountDownforTryAgainShowPromo <= 0) slot->StartCallRequest();
}
