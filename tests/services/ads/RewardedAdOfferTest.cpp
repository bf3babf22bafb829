// The rewarded offer pays once per show whatever order the reward and the close
// arrive in, pays nothing for a show that failed or was cut short, and pays again
// for a new show.
#include <gtest/gtest.h>

#include "platform/runtime/core/Transform.h"
#include "platform/runtime/ui/UiSystem.h"
#include "services/ads/RewardedAdOffer.h"
#include "tests/services/ads/ControllerFixture.h"

namespace ads::test {
namespace {

class RewardedOffer : public ControllerFixture {
protected:
    RewardedAdOffer& MakeOffer() {
        offer = engine->CreateObject("Offer")->AddComponent<RewardedAdOffer>();
        offer->OnRewardEarned.AddListener([this](const rt::Value&) { ++paid; });
        return *offer;
    }
    RewardedAdOffer* offer = nullptr;
    int paid = 0;
};

TEST_F(RewardedOffer, PaysOncePerShowInEveryOrderOfCallbacks) {
    ReadyController();
    MakeOffer();
    enum Step { Opening, Reward, Close, FailedToShow };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int paid;
    };
    const Case cases[] = {
        {"reward, close", {Opening, Reward, Close}, 1},
        {"close, reward", {Opening, Close, Reward}, 1},
        {"reward twice", {Reward, Reward, Close, Reward}, 1},
        {"close, reward twice", {Close, Reward, Reward}, 1},
        {"closed without reward", {Opening, Close}, 0},
        {"failed to show", {FailedToShow, Reward}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paid = 0;
        network().Configure().rewarded.showFailureRate = 1;  // the SDK stays out of it: the steps are scripted
        offer->ShowAd();
        for (Step s : c.steps) {
            switch (s) {
                case Opening: controller->RewardedAdOnAdOpeningEvent.Invoke(*engine); break;
                case Reward: controller->RewardedAdOnUserEarnedRewardEvent.Invoke(*engine); break;
                case Close: controller->RewardedAdOnAdClosedEvent.Invoke(*engine); break;
                case FailedToShow: controller->RewardedAdOnAdFailedToShowEvent.Invoke(*engine); break;
            }
        }
        // The scripted show is settled; the SDK's own failure report of it comes now.
        Run(0.1);
        EXPECT_EQ(paid, c.paid);
    }
}

TEST_F(RewardedOffer, PaysForAdsWatchedToTheEndOnly) {
    ReadyController();
    MakeOffer();
    offer->ShowAd();
    ASSERT_TRUE(RunUntil([&] { return network().onScreen() != nullptr; }, 1));
    ASSERT_TRUE(RunUntil([&] { return network().onScreen() == nullptr; }, 3));  // plays out headless
    Run(0.1);
    EXPECT_EQ(paid, 1);

    // The template loads the next rewarded ad after a close; here it is loaded by hand.
    controller->RequestAndLoadRewardedAd();
    ASSERT_TRUE(RunUntil([&] { return controller->rewarded()->IsLoaded(); }, 1));
    offer->ShowAd();
    Run(1.2);
    rt::Transform* close = network().creative()->transform().Find("Close");
    ASSERT_TRUE(close && close->gameObject().activeSelf());
    ASSERT_TRUE(engine->GetSystem<rt::UiSystem>()->Click(close->gameObject()));
    Run(0.1);
    EXPECT_EQ(paid, 1) << "closed before the end: no reward";
}

TEST_F(RewardedOffer, ARewardReportedAfterTheCloseIsPaidThoughTheCloseReloads) {
    network().Configure().rewardAfterClose = true;
    ReadyController();
    // As the controller's template binds it: a fresh rewarded ad after each close.
    controller->RewardedAdOnAdClosedEvent.AddListener([this](const rt::Value&) { controller->RequestAndLoadRewardedAd(); });
    const std::shared_ptr<RewardedAd> shown = controller->rewarded();
    MakeOffer().ShowAd();
    ASSERT_TRUE(RunUntil([&] { return network().onScreen() == nullptr && controller->rewarded() != shown; }, 4));
    Run(0.1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(shown->IsDestroyed()) << "released once its last report is in";
}

TEST_F(RewardedOffer, ADestroyedOfferStopsListening) {
    ReadyController();
    MakeOffer().ShowAd();
    engine->Destroy(&offer->gameObject());
    Frame();
    controller->RewardedAdOnUserEarnedRewardEvent.Invoke(*engine);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(controller->RewardedAdOnUserEarnedRewardEvent.listenerCount(), 0u);
}

}  // namespace
}  // namespace ads::test
