// The update prompt's decision at start, over the remote settings manager's fields
// as a fetch or the stored copy leaves them, and the version comparison.
#include "services/consent/UpdateManager.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "services/remote/MainRemoteManager.h"
#include "tests/support/PartEngine.h"

namespace {

// Parts compare as whole numbers from the left, and a missing part counts as 0. So 1.10 is above
// 1.9 because 10 > 9, 1.5 equals 1.5.0, and 1.0.1 is above 1.
TEST(Versions, CompareAsDottedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.4", "1.5", -1}, {"1.10", "1.9", 1}, {"1.5", "1.5.0", 0}, {"2", "1.99", 1},
        {"0.1.0", "0.2", -1}, {"1.0.1", "1", 1}, {"10.0", "9.9.9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto a = ParseVersion(c.a);
        const auto b = ParseVersion(c.b);
        // Both must have parsed before they are dereferenced below.
        ASSERT_TRUE(a && b);
        const int got = CompareVersions(*a, *b);
        // Reduces the result to its sign, so CompareVersions() may return any positive or negative
        // number.
        EXPECT_EQ((got > 0) - (got < 0), c.order);
    }
    // The whole text has to be digits separated by single dots, with no sign, space or suffix. A
    // part of ten digits is refused too, although 1234567890 would still fit a 32-bit int.
    for (const char* bad : {"", "1.", ".1", "1..2", "v1.2", "1.2b", "-1", "+1", " 1", "1,5", "1234567890"})
        EXPECT_FALSE(ParseVersion(bad)) << bad;
}

// Start() sets the manager's fields by hand in place of a fetch, then lets the prompt decide in a
// single frame. A test may call it repeatedly; each call replaces the engine and both popups.
class UpdatePrompt : public ::testing::Test {
protected:
    void SetUp() override {
        rt::RegisterCoreTypes();
        RegisterRemoteTypes();
    }
    void TearDown() override { engine.reset(); }

    // The buttons are children of the panel, but the tests read each object's own active flag, so
    // a button's state can be checked apart from its panel's.
    struct Popup {
        rt::Ref<rt::GameObject> panel, later, close;
    };
    // A start with the manager already running (its MRM set) and the prompt's
    // popups shown as the scene designer left them.
    UpdateManager& Start(const std::string& local, const std::string& remote, bool update, bool force,
                         bool withManager = true) {
        rt::test::BuildPartEngine(engine, {.version = local, .orientation = orientation});
        // MRM is static and outlives an engine, so a start without a manager could otherwise find
        // the one from an earlier start.
        MainRemoteManager::MRM = nullptr;
        if (withManager) {
            auto* m = engine->CreateObject("MainRemoteManager")->AddComponent<MainRemoteManager>();
            m->Version = remote;
            m->Update = update;
            m->ForceUpdate = force;
            m->jsonUrl = "http://127.0.0.1:1/settings.json";  // never answers in time
            // Runs the manager's start, which sets MRM, before the prompt exists to look for it.
            engine->Frame(0.02);
        }
        // The component is added first but decides only in the frame at the end, when its panels
        // and buttons are assigned.
        auto* u = engine->CreateObject("UpdateManager")->AddComponent<UpdateManager>();
        auto make = [&](const std::string& name) {
            rt::GameObject* panel = engine->CreateObject(name);
            rt::GameObject* later = engine->CreateObject(name + " Later");
            rt::GameObject* close = engine->CreateObject(name + " Close");
            later->transform().SetParent(&panel->transform());
            close->transform().SetParent(&panel->transform());
            // Everything is left active, so a panel or button found hidden was hidden by the
            // prompt.
            return Popup{panel, later, close};
        };
        portrait = make("Portrait");
        landscape = make("Landscape");
        u->PortraitShowPopupUpdate = portrait.panel;
        u->PortraitForceUpdateButton = portrait.later;
        u->PortraitCloseButton = portrait.close;
        u->LandscapeShowPopupUpdate = landscape.panel;
        u->LandscapeForceUpdateButton = landscape.later;
        u->LandscapeCloseButton = landscape.close;
        engine->Frame(0.02);
        return *u;
    }

    rt::ScreenOrientation orientation = rt::ScreenOrientation::LandscapeLeft;  // of the next start
    std::optional<rt::Engine> engine;
    Popup portrait, landscape;
};

// A popup needs the update switch on, two versions that parse, and a remote one above the local
// one. UpdateActive follows the switch alone: 1.5 against 1.5 shows nothing but is still active,
// while 1.4 against 1.5 with the switch off is not, even when forced.
TEST_F(UpdatePrompt, ShowsThePopupOfTheOrientationOnlyForANewerPublishedVersion) {
    struct Case {
        const char* local;
        const char* remote;
        bool update, force;
        bool popup;  // expected
        bool active;  // UpdateActive expected
    };
    const Case cases[] = {
        {"1.4", "1.5", true, false, true, true},
        {"1.4", "1.5", true, true, true, true},
        {"1.5", "1.5", true, false, false, true},
        {"1.5", "1.5.0", true, true, false, true},
        {"1.4", "1.5", false, true, false, false},
        {"1.9", "1.10", true, false, true, true},
        {"1.10", "1.9", true, true, false, true},  // read as decimals 1.1 < 1.9 would prompt
        {"1.4", "soon", true, true, false, true},
        {"dev-build", "1.5", true, true, false, true},  // read as 0 would force a prompt
        {"1.4", "", true, false, false, true},
    };
    // The same table runs in both orientations, giving 20 starts.
    for (const rt::ScreenOrientation o : {rt::ScreenOrientation::Portrait, rt::ScreenOrientation::LandscapeRight}) {
        orientation = o;
        const bool isPortrait = o == rt::ScreenOrientation::Portrait;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.local) + " vs " + c.remote + (c.update ? " update" : "") +
                         (c.force ? " forced" : "") + (isPortrait ? " portrait" : " landscape"));
            UpdateManager& u = Start(c.local, c.remote, c.update, c.force);
            const Popup& mine = isPortrait ? portrait : landscape;
            EXPECT_EQ(mine.panel->activeSelf(), c.popup);
            EXPECT_EQ(u.UpdateActive, c.active);
            if (c.popup) {
                // A forced update leaves the player no way past the popup: both the later and the
                // close button are hidden.
                EXPECT_EQ(mine.later->activeSelf(), !c.force);
                EXPECT_EQ(mine.close->activeSelf(), !c.force);
                EXPECT_EQ(u.ForceUpdateActive, c.force);
            }
            // In portrait the landscape panel has to be hidden actively, since it began visible.
            if (isPortrait) {
                EXPECT_FALSE(landscape.panel->activeSelf());
            }
        }
    }
}

// Without a manager the landscape panel and the portrait later button are still hidden, so that
// part does not depend on the settings. With an unknown orientation, a newer version and the
// switch on are not enough to make the prompt active.
TEST_F(UpdatePrompt, WithoutTheManagerOrAKnownOrientationNothingShows) {
    UpdateManager& u = Start("1.0", "2.0", true, true, false);
    EXPECT_FALSE(landscape.panel->activeSelf());
    EXPECT_FALSE(portrait.later->activeSelf());
    EXPECT_TRUE(portrait.panel->activeSelf()) << "left as designed";
    EXPECT_FALSE(u.UpdateActive);

    orientation = rt::ScreenOrientation::Unknown;
    // u belonged to the engine this call replaces, so only v is used below.
    UpdateManager& v = Start("1.0", "2.0", true, true);
    EXPECT_FALSE(v.UpdateActive);
    EXPECT_FALSE(landscape.panel->activeSelf());
}

// The link is followed through the log line, which has to carry the address set on the component.
TEST_F(UpdatePrompt, OpenLinkOpensTheStorePage) {
    UpdateManager& u = Start("1.4", "1.5", true, false);
    u.UpdateStorelink = "https://store.example.com/deadaxle";
    // Opened after the start, so only what OpenLink() logs can match.
    rt::LogCapture log;
    u.OpenLink();
    EXPECT_TRUE(log.Contains("Opening link: https://store.example.com/deadaxle"));
}

}  // namespace
