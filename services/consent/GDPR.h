// Consent and country detection: once per start of its scene the component asks
// the IP geolocation service for the player's country, stores the country, city
// and region tag ("CountryPromo": "TR", "USA" or "OTHER"), and decides whether the
// player is in the consent area. There, and only while no answer is stored, the
// game stands still behind a consent popup for the screen's orientation; the
// answer is stored under "npa" (0: personalised ads allowed, 1: not allowed).
// Elsewhere "npa" becomes 0 without asking. The remote settings manager's splash
// panel for the orientation is shown while the check runs and after it.
//
// A start that gets no answer stores nothing: the player counts as outside the
// area for this start only and is asked at the next start that gets one. No
// network, an error status, a reply that is not a JSON object, and a reply that
// carries no two-letter country code (an error object from a rate limit, a null
// or a number, "DEU") are all no answer. Codes are read trimmed and without case.
// A decision stored under "npa" is never changed by a reply.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {
class Engine;
}

class GDPR : public rt::Behaviour {
    RT_TYPE(GDPR, rt::Behaviour)
public:
    // The geolocation reply, filled by member name; missing members stay empty.
    struct Country {
        RT_RECORD(Country)
        std::string country_name;
        std::string country_code;
        std::string city;
        std::string latitude;
        std::string longitude;
        std::string timezone;
        std::string ip;
        std::string postal;
    };

    // Countries whose players are asked, as CountryCodeOf reads a reply: the
    // European Union, then the rest of the European Economic Area, the United
    // Kingdom and Switzerland.
    static constexpr std::array<std::string_view, 32> kConsentArea{
        "EE", "BE", "PL", "ES", "MT", "DE", "PT", "DK", "NL", "IE", "SE", "SK", "SI", "IT", "HU", "GR",
        "CY", "AT", "FR", "LV", "FI", "LU", "LT", "RO", "BG", "HR", "CZ", "IS", "LI", "NO", "GB", "CH"};
    static bool InConsentArea(std::string_view countryCode);
    // The code of a reply as two upper-case letters (" de" gives "DE"); empty when
    // the reply carries no such code, which makes the reply no answer.
    static std::string CountryCodeOf(std::string_view replyCode);
    // "TR" for TR, "USA" for US, "OTHER" for anything else.
    static std::string RegionTag(std::string_view countryCode);

    bool EAConnected = false;  // the consent popup is up
    std::string local;            // the detected country code; empty until a reply arrives
    std::string textCountrycode;  // copy of `local`
    std::string status;
    std::string privacyPolicy = "https://deadaxle.example.com/privacy";
    rt::Ref<rt::GameObject> GDPR_Popup_Portatit;
    rt::Ref<rt::GameObject> GDPR_Popup_Landscape;

    // Shows the remote settings manager's splash panel for the current orientation.
    void ShowSplashScree();
    // The popups' buttons.
    void OnUserClickAccept();
    void OnUserClickCancel();
    void OnUserClickPrivacyPolicy();

    // The geolocation address of the engine (--geo-url); an empty address keeps the
    // development backend's.
    static void SetGeolocationUrl(rt::Engine& engine, std::string url);
    static std::string GeolocationUrl(rt::Engine& engine);

protected:
    void Start() override;

private:
    rt::Routine DetectCountry();
    void CheckCountry();
    void EEAConnected();
    void Answer(int npa);

    bool replied = false;  // the service answered this start: the decision may be stored
};

void RegisterConsentTypes();
