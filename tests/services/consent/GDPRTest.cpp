// The consent component against the real development backend on a free port of
// 127.0.0.1 answering for a chosen country, with a real store in a temporary
// folder. Each start is a fresh engine on the same data folder.
#include "services/consent/GDPR.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <optional>
#include <thread>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/PrefsStore.h"
#include "services/remote/MainRemoteManager.h"
#include "tests/platform/runtime/services/TempFolder.h"
#include "tests/services/consent/ConsentFixture.h"
#include "tools/backend/BackendServer.h"
#include "tests/support/PartEngine.h"

namespace {

// A geolocation service of the test's own, on a free port of 127.0.0.1, that
// answers every request with the body it was last given.
class ReplyServer {
public:
    // The port is bound before the thread starts, so Url() is right as soon as the constructor
    // returns. The handler captures this and runs on the server's threads, which is why it reads
    // body under the same mutex that Answer() takes.
    ReplyServer() {
        http.Get("/geolocation", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(body, "application/json");
        });
        // One request per connection: a connection the game's client keeps open
        // would hold the stop back.
        http.set_keep_alive_max_count(1);
        // A failed bind gives -1, which listening() turns into false for the test to assert on.
        port = http.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { http.listen_after_bind(); });
    }
    // stop() makes listen_after_bind() return, and only then can the join finish. Without the
    // join, destroying a joinable std::thread would end the program, and the handler could outlive
    // the mutex and body it uses.
    ~ReplyServer() {
        http.stop();
        serving.join();
    }
    // Applies to requests handled from now on, so it must come before the start whose lookup it
    // should answer.
    void Answer(std::string reply) {
        std::lock_guard lock(mutex);
        body = std::move(reply);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/geolocation"; }
    bool listening() const { return port > 0; }

private:
    httplib::Server http;
    int port = 0;
    std::thread serving;
    std::mutex mutex;
    std::string body;
};

// Each StartGame() replaces the engine, so references and pointers from an earlier start, mrm
// among them, must not be used after the next one. The data folder and the server carry over,
// which is how one start sees what another stored.
class Consent : public service_test::BackendTest {
protected:
    // A start of the game with the backend answering `country` ("none": no code).
    GDPR& StartGame(const std::string& country, std::string geoUrl = {}) {
        // The old engine and its store go before a new engine opens the same data folder.
        engine.reset();
        // The option changes while the server is stopped, and the server is started again on the
        // port it reports. Only the country is set here, so a fault chosen by the test beforehand
        // stays in force.
        server->Stop();
        server->options().country = country;
        server->Start(server->port());
        rt::test::PartEngineOptions options = Options();
        options.orientation = orientation;
        rt::test::BuildPartEngine(engine, options);
        engine->AddSystem(std::make_unique<rt::HttpSystem>());
        // The address is set before the component exists, so its first lookup already goes there.
        // An empty geoUrl selects the backend's own service.
        GDPR::SetGeolocationUrl(*engine, geoUrl.empty() ? server->Url("/geolocation") : geoUrl);
        rt::GameObject* mrmHost = engine->CreateObject("MainRemoteManager");
        mrm = mrmHost->AddComponent<MainRemoteManager>();
        mrm->jsonUrl = server->Url("/settings.json");
        mrm->SplashPortatit = Panel("SplashPortatit");
        mrm->SplashLandScape = Panel("SplashLandScape");
        auto* gdpr = engine->CreateObject("GDPR")->AddComponent<GDPR>();
        gdpr->GDPR_Popup_Portatit = Panel("Popup Portrait");
        gdpr->GDPR_Popup_Landscape = Panel("Popup Landscape");
        // Starts the components and waits for the replies to their requests. The tests run at
        // least one more frame before they judge popups or stored values.
        Frame();
        return *gdpr;
    }
    // Created hidden, so a panel found shown later was shown by the code under test.
    rt::GameObject* Panel(const std::string& name) {
        rt::GameObject* o = engine->CreateObject(name);
        o->SetActive(false);
        return o;
    }
    // A frame is 0.02 s, so 50 of them make one second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool Shown(const rt::Ref<rt::GameObject>& o) const { return o && o->activeSelf(); }
    // Starting a server finds a free port, and stopping it leaves nobody listening there, so a
    // lookup sent to that port fails to connect. The root folder is never read, as no request is
    // made.
    int DeadPort() {
        backend::BackendServer probe({.root = dataDir});
        const int p = probe.Start();
        probe.Stop();
        return p;
    }

    // Owned by the engine of the latest start.
    MainRemoteManager* mrm = nullptr;
    rt::ScreenOrientation orientation = rt::ScreenOrientation::LandscapeLeft;  // of the next start
};

// While the popup is up the time scale is 0 and the splash stays hidden; either answer reverses
// both. For DE in portrait, accepting stores "npa" 0 and brings up the portrait splash; declining
// would store 1 and do the same.
TEST_F(Consent, ConsentAreaWithoutAnAnswerAsksForTheOrientationAndStoresTheAnswer) {
    struct Case {
        std::string country;
        rt::ScreenOrientation orientation;
        bool accept;
        bool portraitPopup;  // else the landscape one
    };
    const Case cases[] = {
        {"DE", rt::ScreenOrientation::Portrait, true, true},
        {"DE", rt::ScreenOrientation::LandscapeRight, false, false},
        {"AT", rt::ScreenOrientation::PortraitUpsideDown, false, true},
        {"BG", rt::ScreenOrientation::LandscapeLeft, true, false},
        {"HR", rt::ScreenOrientation::Portrait, true, true},
        {"CZ", rt::ScreenOrientation::LandscapeLeft, false, false},
        {"GB", rt::ScreenOrientation::LandscapeLeft, true, false},
        // Neither portrait nor landscape: the landscape popup, never a frozen game
        // without one.
        {"NO", rt::ScreenOrientation::Unknown, true, false},
        {"CH", rt::ScreenOrientation::AutoRotation, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country + " " + rt::OrientationName(c.orientation));
        // A stored "npa" keeps the popup away, so the previous case's answer has to go first.
        rt::PrefsStore(dataDir).DeleteAll();
        orientation = c.orientation;
        // Opened before the start, because the "START" line is logged during it.
        rt::LogCapture log;
        GDPR& gdpr = StartGame(c.country);
        EXPECT_TRUE(log.Contains("START"));
        Frame();
        // References to the components' own fields, valid until the next start, so the checks
        // after the answer see the current state of the same panels.
        const auto& shown = c.portraitPopup ? gdpr.GDPR_Popup_Portatit : gdpr.GDPR_Popup_Landscape;
        const auto& other = c.portraitPopup ? gdpr.GDPR_Popup_Landscape : gdpr.GDPR_Popup_Portatit;
        const auto& splash = c.portraitPopup ? mrm->SplashPortatit : mrm->SplashLandScape;
        EXPECT_TRUE(Shown(shown));
        EXPECT_FALSE(Shown(other));
        EXPECT_FALSE(Shown(splash));
        EXPECT_TRUE(gdpr.EAConnected);
        EXPECT_EQ(engine->time().timeScale, 0);
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "npa")) << "nothing is decided before the answer";
        // The country and region are stored as soon as the reply is in, without waiting for the
        // player.
        EXPECT_EQ(rt::Prefs::GetString(*engine, "CountryCode"), c.country);
        EXPECT_EQ(rt::Prefs::GetString(*engine, "CountryPromo"), "OTHER");

        if (c.accept) gdpr.OnUserClickAccept();
        else gdpr.OnUserClickCancel();
        // The default of -1 keeps a missing key from passing as 0, which means accepted.
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "npa", -1), c.accept ? 0 : 1);
        EXPECT_FALSE(Shown(shown));
        EXPECT_TRUE(Shown(splash));
        EXPECT_EQ(engine->time().timeScale, 1);
        EXPECT_FALSE(gdpr.EAConnected);
    }
}

// Both values matter: 0 is a decision just like 1, so the component has to tell a stored 0 from a
// missing key.
TEST_F(Consent, AStoredAnswerIsNeverAskedAgain) {
    for (const int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        rt::PrefsStore prefs(dataDir);  // what an earlier start left
        prefs.DeleteAll();
        prefs.SetInt("npa", stored);
        GDPR& gdpr = StartGame("DE");
        Frame();
        EXPECT_FALSE(Shown(gdpr.GDPR_Popup_Landscape));
        EXPECT_FALSE(Shown(gdpr.GDPR_Popup_Portatit));
        EXPECT_TRUE(Shown(mrm->SplashLandScape));
        EXPECT_EQ(engine->time().timeScale, 1);
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "npa", -1), stored);
    }
}

// No popup comes up here, yet "npa" is written as 0, the same value an accepting player gets. The
// region has its own tag for US and TR, while JP falls into OTHER.
TEST_F(Consent, OutsideTheAreaStoresNoConsentNeededAndTheRegionTag) {
    struct Case {
        std::string country;
        std::string region;
        std::string logLine;
    };
    const Case cases[] = {
        {"US", "USA", "USCompleted"},
        {"TR", "TR", "TRCompleted"},
        {"JP", "OTHER", "JPCompleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        rt::PrefsStore(dataDir).DeleteAll();
        orientation = rt::ScreenOrientation::Portrait;
        rt::LogCapture log;
        GDPR& gdpr = StartGame(c.country);
        Frame();
        EXPECT_TRUE(log.Contains(c.logLine));
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "npa", -1), 0);
        EXPECT_EQ(rt::Prefs::GetString(*engine, "CountryPromo"), c.region);
        EXPECT_FALSE(Shown(gdpr.GDPR_Popup_Portatit));
        EXPECT_TRUE(Shown(mrm->SplashPortatit));
        EXPECT_FALSE(Shown(mrm->SplashLandScape));
        EXPECT_EQ(engine->time().timeScale, 1);
    }
}

// Each case fails the lookup in a different way, and each must end alike: the game runs on, the
// store stays as it was, and the question is still open for the next start.
TEST_F(Consent, AStartThatGetsNoAnswerStoresNothingAndAsksAtTheNextStart) {
    struct Case {
        std::string name;
        backend::Fault fault;
        bool deadPort;
    };
    const Case cases[] = {
        {"no network", backend::Fault::None, true},
        {"error status", backend::Fault::Status500, false},
        {"not a JSON object", backend::Fault::Garbage, false},
        {"cut off", backend::Fault::Truncate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::PrefsStore prefs(dataDir);
        prefs.DeleteAll();
        // A value already in the store shows that a failed lookup leaves the old region alone
        // instead of resetting it.
        prefs.SetString("CountryPromo", "TR");  // from an earlier start
        server->Stop();
        // StartGame() restarts the server once more but leaves the fault as set here.
        server->options().fault = c.fault;
        server->Start(server->port());
        rt::LogCapture log;
        // With a dead port the fault is None, so the address alone makes that case fail. The empty
        // string in the other cases selects the backend, which then misbehaves.
        GDPR& gdpr = StartGame("DE", c.deadPort ? "http://127.0.0.1:" + std::to_string(DeadPort()) + "/geolocation" : "");
        // With the frame inside StartGame() this makes 46 frames, or 0.92 s, still short of the
        // second. The 15 frames that follow bring it to 61, or 1.22 s, which is past it.
        Frames(45);  // 0.9 s
        EXPECT_FALSE(log.Contains("Completed")) << "the check waits a second";
        Frames(15);
        EXPECT_TRUE(log.Contains("Completed"));
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "npa")) << "an offline start is not an answer";
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "CountryCode"));
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "Country"));
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "City"));
        EXPECT_EQ(rt::Prefs::GetString(*engine, "CountryPromo"), "TR");
        EXPECT_FALSE(Shown(gdpr.GDPR_Popup_Landscape));
        EXPECT_TRUE(Shown(mrm->SplashLandScape));
        EXPECT_EQ(engine->time().timeScale, 1);

        // The next start reaches the service: the player in Europe is asked.
        server->Stop();
        server->options().fault = backend::Fault::None;
        server->Start(server->port());
        // This start destroys the engine that owned gdpr, so only next may be used from here on.
        GDPR& next = StartGame("DE");
        Frame();
        EXPECT_TRUE(Shown(next.GDPR_Popup_Landscape));
        EXPECT_EQ(engine->time().timeScale, 0);
        next.OnUserClickAccept();
    }
}

// Whatever the service sends, only a two-letter country code is an answer; and no
// reply, answer or not, changes a decision already stored.
TEST_F(Consent, OnlyATwoLetterCountryCodeIsAnAnswerAndNoReplyChangesAStoredDecision) {
    // Destroyed at the end of the test body, before TearDown() resets the engine, so it has to be
    // able to stop while the game's client still exists.
    ReplyServer geo;
    ASSERT_TRUE(geo.listening());
    struct Case {
        std::string reply;
        std::string code;  // stored under "CountryCode"; empty: the reply is no answer
        bool asked;        // the consent popup comes up when nothing is stored
        std::string region;
    };
    // Case and surrounding white space are forgiven: "de", " DE" and "at\n" become DE, DE and AT.
    // Length and letters are not: "DEU" is not cut to DE, and "D1" is refused although it has two
    // characters. A city of the wrong type, as in the TR case, does not spoil a good code.
    const Case cases[] = {
        {"{}", "", false, ""},
        {R"({"error": true, "reason": "RateLimited"})", "", false, ""},
        {R"({"country_code": 276, "country_name": "Germany"})", "", false, ""},
        {R"({"country_code": null, "city": "Berlin"})", "", false, ""},
        {R"({"country_code": ["DE"]})", "", false, ""},
        {R"({"country_code": ""})", "", false, ""},
        {R"({"country_code": "DEU", "country_name": "Germany"})", "", false, ""},
        {R"({"country_code": "D1"})", "", false, ""},
        {R"(["DE"])", "", false, ""},
        {R"({"country_code": "de", "country_name": "Germany", "city": "Berlin"})", "DE", true, "OTHER"},
        {R"({"country_code": " DE"})", "DE", true, "OTHER"},
        {R"({"country_code": "at\n"})", "AT", true, "OTHER"},
        {R"({"country_code": "us", "country_name": "United States"})", "US", false, "USA"},
        {R"({"country_code": "TR", "city": 34})", "TR", false, "TR"},
    };
    for (const Case& c : cases) {
        // The 14 replies with 3 stored states give 42 starts.
        for (const int stored : {-1, 0, 1}) {  // -1: no decision yet
            SCOPED_TRACE(c.reply + " with npa " + std::to_string(stored));
            engine.reset();  // the store as the next start finds it
            {
                // The block ends this store's life before the engine opens the same folder.
                rt::PrefsStore store(dataDir);
                store.DeleteAll();
                store.SetString("CountryPromo", "earlier");
                if (stored >= 0) store.SetInt("npa", stored);
            }
            geo.Answer(c.reply);
            rt::LogCapture log;
            // The backend would answer GB, a code in none of the replies, so a lookup that went to
            // the wrong server would show up in "CountryCode".
            GDPR& gdpr = StartGame("GB", geo.Url());
            // 61 frames in all, or 1.22 s.
            Frames(60);  // past the check that follows no answer
            // A code in the area never logs "Completed", even when a stored decision keeps the
            // popup away. Otherwise the code stands in front, as in "USCompleted", and without an
            // answer it is empty, leaving plain "Completed".
            if (c.asked) EXPECT_FALSE(log.Contains("Completed"));
            else EXPECT_TRUE(log.Contains(c.code + "Completed"));
            // The "none" default tells a key that was never written from one holding an empty
            // string.
            EXPECT_EQ(rt::Prefs::GetString(*engine, "CountryCode", "none"), c.code.empty() ? "none" : c.code);
            EXPECT_EQ(rt::Prefs::GetString(*engine, "CountryPromo"), c.code.empty() ? "earlier" : c.region);
            // DE with nothing stored is asked and stops time; DE with a stored 1 is not asked and
            // time runs.
            const bool asked = c.asked && stored < 0;
            EXPECT_EQ(Shown(gdpr.GDPR_Popup_Landscape), asked);
            EXPECT_EQ(engine->time().timeScale, asked ? 0 : 1);
            // Outside the area an answer decides "npa" = 0 when nothing was decided;
            // no answer decides nothing, and a stored decision stays.
            const int npa = stored >= 0 ? stored : (!c.code.empty() && !c.asked ? 0 : -1);
            // For US, -1 becomes 0 and a stored 1 stays 1. For "{}" with nothing stored the result
            // is -1, meaning the key is still missing.
            EXPECT_EQ(rt::Prefs::GetInt(*engine, "npa", -1), npa);
            if (asked) gdpr.OnUserClickCancel();
        }
    }
}

// The size adds up as 27 Union members, 3 more of the Economic Area (IS, LI, NO), then GB and CH:
// 32. The two indexed checks also pin the order of the list.
TEST_F(Consent, TheAreaIsTheEuropeanUnionTheEconomicAreaTheUnitedKingdomAndSwitzerland) {
    EXPECT_EQ(GDPR::kConsentArea.size(), 32u);
    EXPECT_EQ(GDPR::kConsentArea[0], "EE");
    EXPECT_EQ(GDPR::kConsentArea[24], "BG");
    for (const char* code : {"HR", "CZ", "IS", "LI", "NO", "GB", "CH", "DE", "FR"})
        EXPECT_TRUE(GDPR::InConsentArea(code)) << code;
    // The empty code must be outside, or a lookup without a code would look like one from the
    // area.
    for (const char* code : {"US", "TR", ""}) EXPECT_FALSE(GDPR::InConsentArea(code)) << code;
}

// Reading the policy is not an answer, so the popup stays and time stays stopped until the player
// accepts or declines.
TEST_F(Consent, ThePrivacyPolicyOpensWithThePopupLeftUp) {
    GDPR& gdpr = StartGame("FR");
    Frame();
    // Captures only what the click logs, not the start before it.
    rt::LogCapture log;
    gdpr.OnUserClickPrivacyPolicy();
    EXPECT_TRUE(log.Contains("Opening link: " + gdpr.privacyPolicy));
    EXPECT_TRUE(Shown(gdpr.GDPR_Popup_Landscape));
    EXPECT_EQ(engine->time().timeScale, 0);
}

}  // namespace
