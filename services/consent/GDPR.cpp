/*
 * Looks up the player's country over HTTP at start and settles the stored "npa" value that ad
 * requests carry. DetectCountry leads to CheckCountry on both paths, directly after a usable reply
 * and through a delayed Invoke otherwise. Outside the consent area the splash stays up; inside it,
 * with nothing stored yet, EEAConnected shows a popup and stops the clock until Answer stores the
 * choice and restarts it. The steps share local, the upper-case country code, and replied, which
 * tells a real reply from a failed lookup.
 */
#include "services/consent/GDPR.h"

#include <algorithm>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/JsonReader.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/consent/Notify.h"
#include "services/consent/RemoteSettingsGate.h"
#include "services/consent/SplashPanel.h"
#include "services/consent/UpdateManager.h"
#include "services/remote/MainRemoteManager.h"

namespace {

// The development backend answers for the country it was started with.
constexpr const char* kDevelopmentGeolocation = "http://127.0.0.1:47810/geolocation";

// Kept in the engine's registry, so the address belongs to one engine; it stays empty until
// SetGeolocationUrl fills it.
struct GeolocationAddress {
    std::string url;
};

// Folds the known orientations into the two layouts that have panels. Unknown stays separate
// because callers differ on it: ShowSplashScree changes nothing, while EEAConnected and Answer
// take the landscape side.
enum class Shape { Portrait, Landscape, Unknown };
Shape ScreenShape(const rt::Engine& engine) {
    switch (engine.application().orientation) {
        case rt::ScreenOrientation::Portrait:
        case rt::ScreenOrientation::PortraitUpsideDown: return Shape::Portrait;
        case rt::ScreenOrientation::LandscapeLeft:
        case rt::ScreenOrientation::LandscapeRight: return Shape::Landscape;
        default: return Shape::Unknown;
    }
}

// Tests the handle first, so an empty one is skipped instead of dereferenced.
void SetShown(const rt::Ref<rt::GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

// The manager whose splash panels are switched: the kept instance once it has
// started, else the one of the scene that has not started yet.
MainRemoteManager* Manager(rt::Engine& engine) {
    if (MainRemoteManager::MRM) return MainRemoteManager::MRM.Get();
    return engine.FindObjectOfType<MainRemoteManager>(true);
}

}  // namespace

// ReadJson fills a Country through these names, so each must match its key in the reply.
RT_REFLECT(GDPR::Country) {
    t.Field("country_name", &GDPR::Country::country_name);
    t.Field("country_code", &GDPR::Country::country_code);
    t.Field("city", &GDPR::Country::city);
    t.Field("latitude", &GDPR::Country::latitude);
    t.Field("longitude", &GDPR::Country::longitude);
    t.Field("timezone", &GDPR::Country::timezone);
    t.Field("ip", &GDPR::Country::ip);
    t.Field("postal", &GDPR::Country::postal);
}

RT_REFLECT(GDPR) {
    t.Field("EAConnected", &GDPR::EAConnected);
    t.Field("privacyPolicy", &GDPR::privacyPolicy);
    t.Field("GDPR_Popup_Portatit", &GDPR::GDPR_Popup_Portatit);
    t.Field("GDPR_Popup_Landscape", &GDPR::GDPR_Popup_Landscape);
    // DetectCountry calls this one by name through Invoke, so the string here and the one there
    // must stay the same.
    t.Method("CheckCountry", &GDPR::CheckCountry);
    t.Method("ShowSplashScree", &GDPR::ShowSplashScree);
    t.Method("OnUserClickAccept", &GDPR::OnUserClickAccept);
    t.Method("OnUserClickCancel", &GDPR::OnUserClickCancel);
    t.Method("OnUserClickPrivacyPolicy", &GDPR::OnUserClickPrivacyPolicy);
}

void RegisterConsentTypes() {
    GDPR::StaticType();
    GDPR::Country::StaticType();
    UpdateManager::StaticType();
    Notify::StaticType();
    SplashPanel::StaticType();
    RemoteSettingsGate::StaticType();
}

// The comparison is exact and case-sensitive, so a code from outside has to pass through
// CountryCodeOf first.
bool GDPR::InConsentArea(std::string_view countryCode) {
    return std::find(kConsentArea.begin(), kConsentArea.end(), countryCode) != kConsentArea.end();
}

// Returns two upper-case letters, or an empty string that DetectCountry takes as no answer. " de "
// gives "DE", while "DEU" fails the length test and "D1" the letter test.
std::string GDPR::CountryCodeOf(std::string_view replyCode) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!replyCode.empty() && space(replyCode.front())) replyCode.remove_prefix(1);
    while (!replyCode.empty() && space(replyCode.back())) replyCode.remove_suffix(1);
    if (replyCode.size() != 2) return {};
    std::string code;
    for (const char c : replyCode) {
        // Plain range tests keep the result independent of the locale.
        if (c >= 'a' && c <= 'z') code += char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') code += c;
        else return {};
    }
    return code;
}

// Expects the upper-case form: "US" gives "USA", but "us" would fall through to "OTHER", as "DE"
// does.
std::string GDPR::RegionTag(std::string_view countryCode) {
    if (countryCode == "TR") return "TR";
    if (countryCode == "US") return "USA";
    return "OTHER";
}

// Has to run before Start to affect the lookup, since DetectCountry reads the address once. An
// empty url brings the development address back.
void GDPR::SetGeolocationUrl(rt::Engine& engine, std::string url) {
    engine.Registry<GeolocationAddress>().url = std::move(url);
}

std::string GDPR::GeolocationUrl(rt::Engine& engine) {
    const std::string& url = engine.Registry<GeolocationAddress>().url;
    return url.empty() ? kDevelopmentGeolocation : url;
}

void GDPR::Start() {
    StartRoutine(DetectCountry());
    rt::log::Info("{}START", local);
}

rt::Routine GDPR::DetectCountry() {
    // The splash goes up before the request, so it is visible during the wait.
    ShowSplashScree();
    EAConnected = false;
    const std::string url = GeolocationUrl(engine());
    const auto request = rt::Http::Get(url);
    co_await request;

    Country reply;
    // Stays empty when the request fails, the JSON cannot be read or the code is malformed, so one
    // test below catches all three.
    std::string code;
    if (request->result() == rt::HttpResult::Success) {
        const auto result = rt::ReadJson(request->text(), reply, url);
        if (!result) rt::log::Warning("Consent: the geolocation reply from {} is not an answer: {}", url, result.error);
        for (const std::string& warning : result.warnings) rt::log::Warning("Consent: {}", warning);
        // Only a country code makes a reply an answer: an error object (a rate
        // limit, say) is valid JSON too, and must not decide consent.
        if (result.ok) code = CountryCodeOf(reply.country_code);
        if (result.ok && code.empty())
            rt::log::Warning("Consent: the geolocation reply from {} carries no two-letter country code", url);
    } else {
        rt::log::Warning("Consent: the geolocation request to {} failed ({}: {})", url,
                         rt::HttpResultName(request->result()), request->error());
    }
    if (code.empty()) {
        // Not an answer: nothing is stored, and the check treats the player as
        // outside the consent area for this start.
        Invoke("CheckCountry", 1);
        // local and replied are left untouched, so the delayed check stores no "npa" and the
        // question stays open for a later start.
        co_return;
    }

    // Must be set before CheckCountry runs, which stores its default "npa" only after a real
    // reply.
    replied = true;
    textCountrycode = local = code;
    {
        // Groups the four values into one commit. A failed commit is only logged, and the check
        // goes on with the code held in local.
        rt::PrefsTransaction country(rt::Prefs::Store(engine()));
        rt::Prefs::SetString(engine(), "CountryCode", code);
        rt::Prefs::SetString(engine(), "Country", reply.country_name);
        rt::Prefs::SetString(engine(), "City", reply.city);
        rt::Prefs::SetString(engine(), "CountryPromo", RegionTag(local));
        if (!country.Commit()) rt::log::Error("Consent: the country could not be stored");
    }
    rt::log::Info("{}", reply.country_name);
    rt::log::Info("{}", code);
    rt::log::Info("{}", reply.city);
    CheckCountry();
}

void GDPR::CheckCountry() {
    if (InConsentArea(local)) {
        EEAConnected();
        return;
    }
    rt::log::Info("{}Completed", local);
    // A decision already stored (an answer given in the area, say) stays: a reply
    // from elsewhere never turns a refusal into consent.
    if (replied && rt::Prefs::GetInt(engine(), "npa", -1) == -1) rt::Prefs::SetInt(engine(), "npa", 0);
    ShowSplashScree();
}

void GDPR::EEAConnected() {
    EAConnected = true;
    // -1 is the fallback for nothing stored. A stored 0 or 1 skips the popup and leaves the clock
    // running.
    if (rt::Prefs::GetInt(engine(), "npa", -1) != -1) {
        ShowSplashScree();
        return;
    }
    // May be null; the popup still goes up then, and only the splash switching is left out.
    MainRemoteManager* manager = Manager(engine());
    // A screen that is neither portrait nor landscape gets the landscape popup:
    // the game stands still below, so some popup must be up.
    if (ScreenShape(engine()) == Shape::Portrait) {
        SetShown(GDPR_Popup_Portatit, true);
        SetShown(GDPR_Popup_Landscape, false);
        if (manager) SetShown(manager->SplashPortatit, false);
    } else {
        SetShown(GDPR_Popup_Landscape, true);
        SetShown(GDPR_Popup_Portatit, false);
        if (manager) SetShown(manager->SplashLandScape, false);
    }
    // Answer is the only place in this class that sets the scale back to 1, so any new way out of
    // the popup has to do so too.
    engine().time().SetScale(0);
    EAConnected = true;
}

// Sets both panels on each call, so repeating it is harmless; it runs before the request and again
// once the check needs no popup.
void GDPR::ShowSplashScree() {
    MainRemoteManager* manager = Manager(engine());
    if (!manager) return;
    switch (ScreenShape(engine())) {
        case Shape::Portrait:
            SetShown(manager->SplashPortatit, true);
            SetShown(manager->SplashLandScape, false);
            break;
        case Shape::Landscape:
            SetShown(manager->SplashLandScape, true);
            SetShown(manager->SplashPortatit, false);
            break;
        // Neither panel is touched, so whatever was up before stays up.
        case Shape::Unknown: break;
    }
}

// Takes 0 for accept and 1 for cancel. Once stored, the value is no longer -1, so neither
// CheckCountry's default nor a later popup replaces it.
void GDPR::Answer(int npa) {
    rt::Prefs::SetInt(engine(), "npa", npa);
    MainRemoteManager* manager = Manager(engine());
    if (ScreenShape(engine()) == Shape::Portrait) {
        SetShown(GDPR_Popup_Portatit, false);
        if (manager) SetShown(manager->SplashPortatit, true);
    } else {  // the landscape popup is also the one of an unknown orientation
        SetShown(GDPR_Popup_Landscape, false);
        if (manager) SetShown(manager->SplashLandScape, true);
    }
    engine().time().SetScale(1);
    EAConnected = false;
}

void GDPR::OnUserClickAccept() { Answer(0); }
void GDPR::OnUserClickCancel() { Answer(1); }
// Stores nothing and leaves popup and clock alone, so the player still has to accept or cancel.
void GDPR::OnUserClickPrivacyPolicy() { rt::OpenURL(engine().application(), privacyPolicy); }
