/*
 * Decides once, in Start, whether to offer an update. Both version texts go through ParseVersion
 * and CompareVersions, and Decide then sets the popup and buttons of the current orientation. The
 * settings are read from the manager at that moment, so values that arrive later do not change the
 * decision. The float versions are for display only and take no part in the comparison.
 */
#include "services/consent/UpdateManager.h"

#include <charconv>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/AppServices.h"
#include "services/remote/MainRemoteManager.h"

namespace {

// Object fields may be left unset in the scene; those are skipped.
void SetShown(const rt::Ref<rt::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// The version's first two parts as a decimal number, for the fields that show it.
float AsNumber(const std::optional<std::vector<unsigned>>& v) {
    if (!v || v->empty()) return 0;
    // The second part is moved behind the decimal point: for 1.10, 10 becomes 1 and then 0.1,
    // which gives 1.1. Versions 1.1 and 1.10 therefore look the same here, which is why the
    // comparison uses the parsed parts.
    float minor = v->size() > 1 ? float((*v)[1]) : 0;
    while (minor >= 1) minor /= 10;
    return float((*v)[0]) + minor;
}

}  // namespace

std::optional<std::vector<unsigned>> ParseVersion(std::string_view text) {
    std::vector<unsigned> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Nine digits are at most 999999999, which fits an unsigned. A trailing dot, as in "1.",
        // leaves an empty last part and is refused here.
        if (part.empty() || part.size() > 9) return std::nullopt;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character that is no digit, so "4b" parses as 4 with `end`
        // short of the part's end and is refused.
        if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        parts.push_back(value);
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

int CompareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    // The first differing part decides: {2} against {1, 9, 9} gives 1 at once, and {1, 4} against
    // {1, 4, 1} gives -1 because the missing third part counts as 0.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned x = i < a.size() ? a[i] : 0;
        const unsigned y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

RT_REFLECT(UpdateManager) {
    t.Field("UpdateActive", &UpdateManager::UpdateActive);
    t.Field("ForceUpdateActive", &UpdateManager::ForceUpdateActive);
    t.Field("CurrentVersion", &UpdateManager::CurrentVersion);
    t.Field("RemoteVersion", &UpdateManager::RemoteVersion);
    t.Field("PortraitShowPopupUpdate", &UpdateManager::PortraitShowPopupUpdate);
    t.Field("PortraitForceUpdateButton", &UpdateManager::PortraitForceUpdateButton);
    t.Field("PortraitCloseButton", &UpdateManager::PortraitCloseButton);
    t.Field("LandscapeShowPopupUpdate", &UpdateManager::LandscapeShowPopupUpdate);
    t.Field("LandscapeForceUpdateButton", &UpdateManager::LandscapeForceUpdateButton);
    t.Field("LandscapeCloseButton", &UpdateManager::LandscapeCloseButton);
    t.Field("UpdateStorelink", &UpdateManager::UpdateStorelink);
    t.Method("OpenLink", &UpdateManager::OpenLink);
}

void UpdateManager::Start() {
    SetShown(PortraitForceUpdateButton, false);
    SetShown(LandscapeShowPopupUpdate, false);
    MainRemoteManager* mrm = MainRemoteManager::MRM.Get();
    // Without a manager there are no settings to decide on, and the version fields keep their
    // values.
    if (!mrm) return;

    const auto current = ParseVersion(engine().application().version);
    const auto remote = ParseVersion(mrm->Version);
    CurrentVersion = AsNumber(current);
    RemoteVersion = AsNumber(remote);
    if (mrm->Update && (!current || !remote))
        rt::log::Warning("Update prompt: the version {} or the published version {} cannot be read; no prompt",
                         engine().application().version, mrm->Version);
    // The checks on both optionals come first, so an unreadable version makes `newer` false and is
    // never dereferenced.
    const bool newer = current && remote && CompareVersions(*current, *remote) < 0;

    switch (engine().application().orientation) {
        case rt::ScreenOrientation::Portrait:
        case rt::ScreenOrientation::PortraitUpsideDown:
            Decide(PortraitShowPopupUpdate, PortraitForceUpdateButton, PortraitCloseButton, mrm->Update, newer,
                   mrm->ForceUpdate);
            break;
        case rt::ScreenOrientation::LandscapeLeft:
        case rt::ScreenOrientation::LandscapeRight:
            Decide(LandscapeShowPopupUpdate, LandscapeForceUpdateButton, LandscapeCloseButton, mrm->Update, newer,
                   mrm->ForceUpdate);
            break;
        // For any other orientation value neither popup is touched and UpdateActive keeps its
        // value.
        default: break;
    }
}

// `laterButton` receives the object from a ForceUpdateButton field. Despite that field name, it is
// a dismiss control: visible for an optional update, hidden for a forced one.
void UpdateManager::Decide(const rt::Ref<rt::GameObject>& popup, const rt::Ref<rt::GameObject>& laterButton,
                           const rt::Ref<rt::GameObject>& closeButton, bool wanted, bool newer, bool force) {
    if (!wanted) {
        UpdateActive = false;
        SetShown(popup, false);
        return;
    }
    if (newer) {
        SetShown(laterButton, !force);
        SetShown(closeButton, !force);
        ForceUpdateActive = force;
        SetShown(popup, true);
    } else {
        SetShown(popup, false);
    }
    // Reached with or without a newer version: UpdateActive says that prompts are wanted, not that
    // the popup is up.
    UpdateActive = true;
}

void UpdateManager::OpenLink() { rt::OpenURL(engine().application(), UpdateStorelink); }
