// The app-open policy on the local test network: the main-menu trigger's session
// threshold, the resume trigger, one app-open ad on screen at a time, the
// orientation a load asks for, the master switch, and a failed load.
#include <gtest/gtest.h>

#include "platform/runtime/services/PrefsStore.h"
#include "tests/services/ads/ControllerFixture.h"

namespace ads::test {
namespace {

using AppOpenPolicy = ControllerFixture;

// With the fixture's threshold of 5, session 5 shows nothing and session 6 shows the ad, so the
// count must be passed, not just reached.
TEST_F(AppOpenPolicy, TheMainMenuAdWaitsForTheSessionAfterTheThreshold) {
    struct Case {
        int session;
        bool shown;
    };
    for (const Case c : {Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.session);
        // Each case gets its own engine and controller, so an ad shown in one case cannot count in
        // the next. The log is emptied as well, because the checks below also expect lines to be
        // absent.
        StartEngine();
        log.Clear();
        rt::Prefs::SetInt(*engine, "Session", c.session);
        ReadyController().ShowAppOpenStartGame();
        Run(0.1);
        // The line joins session and threshold with two spaces: "6  5" must be there for the
        // second case, "5  5" must be missing for the first.
        EXPECT_EQ(log.Contains(std::to_string(c.session) + "  5"), c.shown);
        EXPECT_EQ(log.Contains("AppOpenAd presented."), c.shown);
        EXPECT_EQ(network().onScreen() != nullptr, c.shown);
    }
}

TEST_F(AppOpenPolicy, ResumingShowsTheLoadedAdOnceAndLogsAroundIt) {
    ReadyController();
    engine->SetApplicationPaused(true);
    Run(0.1);
    EXPECT_EQ(network().onScreen(), nullptr) << "pausing shows nothing";
    engine->SetApplicationPaused(false);
    // No frame runs between the resume and this check, so the flag has to be set within the resume
    // call itself, ahead of the presented event.
    EXPECT_TRUE(controller->showingAppOpenAd());
    // Each event arrives from the network's worker in a frame of its own: wait for each.
    for (const char* line : {"AppOpenAd presented.", "AppOpenAd recorded an impression.",
                             "AppOpenAd received a paid event. (currency: USD, value: 1500"})
        ASSERT_TRUE(RunUntil([&] { return log.Contains(line); }, 1)) << line;
    // The controller lets go of its pointer when the ad closes; this copy keeps the object alive
    // so that its destroyed state can still be read.
    const std::shared_ptr<AppOpenAd> shown = controller->appOpen();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("AppOpenAd dismissed."); }, 3));  // the headless run closes it
    Frame();
    EXPECT_FALSE(controller->showingAppOpenAd());
    EXPECT_FALSE(controller->appOpen());
    EXPECT_TRUE(shown->IsDestroyed());

    // Nothing is loaded any more, so the next resume shows nothing.
    engine->SetApplicationPaused(true);
    engine->SetApplicationPaused(false);
    Run(0.1);
    EXPECT_EQ(network().onScreen(), nullptr);
    EXPECT_EQ(log.Count("AppOpenAd presented."), 1u);
}

// The two extra calls cover both moments: the show asked for but not yet reported, and the ad
// already up.
TEST_F(AppOpenPolicy, ASecondShowWhileOneIsOnScreenDoesNothing) {
    ReadyController().ShowAppOpenAd();
    controller->ShowAppOpenAd();  // before the presented event arrives
    Run(0.1);
    controller->ShowAppOpenAd();  // while it is on screen
    ASSERT_TRUE(RunUntil([&] { return log.Contains("AppOpenAd dismissed."); }, 3));
    Run(0.1);
    EXPECT_EQ(log.Count("AppOpenAd presented."), 1u);
    EXPECT_EQ(log.Count("AppOpenAd dismissed."), 1u);
}

TEST_F(AppOpenPolicy, TheMasterSwitchKeepsBothTriggersQuiet) {
    // Set before the controller starts, because it copies these settings at its start. Session 50
    // is well past the threshold of 5, so only the switch can hold the ad back.
    mrm->AdmobActive = false;
    rt::Prefs::SetInt(*engine, "Session", 50);
    ReadyController();
    ASSERT_TRUE(controller->appOpen()) << "loaded all the same";
    controller->ShowAppOpenStartGame();
    engine->SetApplicationPaused(true);
    engine->SetApplicationPaused(false);
    Run(0.1);
    EXPECT_EQ(network().onScreen(), nullptr);
}

TEST_F(AppOpenPolicy, LoadsAskForTheScreensOrientationOrLandscapeRight) {
    using O = rt::ScreenOrientation;
    // Each pair is the screen's orientation and the one the load should ask for. The four fixed
    // orientations pass through; the two without a fixed direction become LandscapeRight.
    const std::pair<O, O> cases[] = {
        {O::Portrait, O::Portrait},           {O::PortraitUpsideDown, O::PortraitUpsideDown},
        {O::LandscapeLeft, O::LandscapeLeft}, {O::LandscapeRight, O::LandscapeRight},
        {O::AutoRotation, O::LandscapeRight}, {O::Unknown, O::LandscapeRight},
    };
    for (const auto& [screen, asked] : cases) EXPECT_EQ(AdsController::AppOpenOrientation(screen), asked);

    // The orientation is read for the load, so it must be in place before the controller makes its
    // first request.
    engine->application().orientation = O::AutoRotation;
    ReadyController();
    EXPECT_EQ(controller->appOpen()->orientation(), O::LandscapeRight);
}

TEST_F(AppOpenPolicy, AFailedLoadKeepsTheAdAlreadyLoaded) {
    ReadyController();
    const std::shared_ptr<AppOpenAd> kept = controller->appOpen();
    // From here app-open requests go unfilled, while the ad loaded earlier stays in hand. The same
    // pointer afterwards shows that only a successful load replaces it.
    network().Configure().appOpen.fillRate = 0;
    controller->RequestAndLoadAppOpenAd();
    Run(0.2);
    EXPECT_EQ(controller->appOpen(), kept);
    EXPECT_TRUE(kept->IsLoaded());
}

TEST_F(AppOpenPolicy, AnAdReplacedWhileOnScreenStillEndsItsShow) {
    ReadyController().ShowAppOpenAd();
    const std::shared_ptr<AppOpenAd> shown = controller->appOpen();
    controller->RequestAndLoadAppOpenAd();
    // The controller's pointer moves to the new ad while the old one is still up, so the close
    // that follows comes from an ad that is no longer the current one.
    ASSERT_TRUE(RunUntil([&] { return controller->appOpen() != shown; }, 1));
    EXPECT_FALSE(shown->IsDestroyed()) << "not released while on screen";
    ASSERT_TRUE(RunUntil([&] { return log.Contains("AppOpenAd dismissed."); }, 3));
    Frame();
    // The close of the replaced ad must still clear the flag and release that ad, without touching
    // the replacement.
    EXPECT_FALSE(controller->showingAppOpenAd());
    EXPECT_TRUE(shown->IsDestroyed());
    ASSERT_TRUE(controller->appOpen());
    EXPECT_TRUE(controller->appOpen()->IsLoaded()) << "the replacement stays for the next show";
}

}  // namespace
}  // namespace ads::test
