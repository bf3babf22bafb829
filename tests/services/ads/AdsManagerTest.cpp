// The scene ad trigger in scene files: a banner for every start, the main-menu
// app-open chance, nothing before the controller exists, and Showgecis.
#include <gtest/gtest.h>

#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Canvas.h"
#include "services/ads/AdsManager.h"
#include "tests/services/ads/ControllerFixture.h"

namespace ads::test {
namespace {

class SceneTrigger : public ControllerFixture {
protected:
    void LoadSceneWithTrigger(const std::string& name) {
        // One object named "Ads" that carries a single AdsManager component. The controller is not
        // part of the scene, so a test can create it before or after loading.
        const rt::Json scene = {{"objects", {{{"name", "Ads"}, {"components", {{{"type", "AdsManager"}}}}}}}};
        engine->scenes().LoadSceneFromJson(name, scene, name + ".json");
        // One frame lets the new component start, which is when it asks for its ads.
        Frame();
    }
};

TEST_F(SceneTrigger, TheMainMenuBeforeTheControllerExistsGetsNothing) {
    // The next test stores the same session value and does get its app-open ad, so here the lack
    // of a controller is what prevents it.
    rt::Prefs::SetInt(*engine, "Session", 9);
    engine->time().SetScale(0);
    LoadSceneWithTrigger("Level_MainMenu");
    // The time scale is restored even though there is no controller to ask for ads.
    EXPECT_EQ(engine->time().timeScale, 1);
    ReadyController();  // created afterwards: nothing is retried
    Run(0.2);
    EXPECT_EQ(network().RequestCount(AdFormat::Banner), 0u);
    EXPECT_EQ(network().onScreen(), nullptr);
}

TEST_F(SceneTrigger, TheMainMenuGivesTheAppOpenAdItsChanceAndAWaveDoesNot) {
    for (const char* scene : {"Level_Wave03", "Level_MainMenu"}) {
        SCOPED_TRACE(scene);
        StartEngine();
        rt::Prefs::SetInt(*engine, "Session", 9);
        ReadyController();
        LoadSceneWithTrigger(scene);
        EXPECT_EQ(network().RequestCount(AdFormat::Banner), 1u);
        // Both scenes request a banner, but only the main menu may have the app-open ad showing.
        EXPECT_EQ(controller->showingAppOpenAd(), std::string(scene) == "Level_MainMenu");
    }
}

TEST_F(SceneTrigger, EveryStartRequestsANewBannerAndDropsTheOldOne) {
    ReadyController();
    LoadSceneWithTrigger("Level_Wave01");
    const std::shared_ptr<BannerView> first = controller->banner();
    // The first banner has to be visible before the scene changes, or the count of one below would
    // not prove that it was removed.
    ASSERT_TRUE(RunUntil([&] { return engine->Find("TestBanner") != nullptr; }, 1));
    LoadSceneWithTrigger("Level_Wave02");
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_NE(controller->banner(), first);
    Run(0.1);
    EXPECT_EQ(engine->FindObjectsOfType<rt::Canvas>().size(), 1u) << "one banner on screen";
    EXPECT_EQ(network().RequestCount(AdFormat::Banner), 2u);
}

TEST_F(SceneTrigger, ShowgecisShowsAnInterstitial) {
    LoadSceneWithTrigger("Level_Wave01");
    auto* trigger = engine->FindObjectOfType<AdsManager>();
    ASSERT_NE(trigger, nullptr);
    trigger->Showgecis();  // no controller yet: nothing
    ReadyController();
    // The same component worked with no controller a moment ago, so it has to look for one at each
    // call and not only when it starts.
    trigger->Showgecis();
    EXPECT_EQ(network().onScreen(), controller->interstitial().get());
}

}  // namespace
}  // namespace ads::test
