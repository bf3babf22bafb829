// Return reminders through the real notification store (the store's database in a
// temporary data folder) and the real localisation files.
#include "services/consent/Notify.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/localise/Localisation.h"
#include "platform/notify/Notifications.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/platform/runtime/services/TempFolder.h"
#include "tests/support/PartEngine.h"

namespace {

using std::chrono::days;

// Shows nothing; records what it was asked to show.
class RecordingNotifier : public rt::DesktopNotifier {
public:
    // Claims a working desktop, so delivery goes ahead without a real one.
    bool Available(std::string&) override { return true; }
    // Keeps the titles in the order of delivery. Returning true reports success, so the reminder
    // counts as shown.
    bool Show(const rt::PendingNotification& n, std::string&) override {
        shown.push_back(n.title);
        return true;
    }
    std::vector<std::string> shown;
};

// Every test begins with a started Notify component, English texts and the game in the foreground.
class Reminders : public ::testing::Test {
protected:
    void SetUp() override {
        rt::RegisterCoreTypes();
        rt::test::BuildPartEngine(engine, {.dataDir = dataDir});
        // Set before the component exists, so the texts compared with "en" do not depend on a
        // default language.
        rt::Prefs::SetString(*engine, "Language", "en");
        engine->CreateObject("Notify")->AddComponent<Notify>();
        // Lets the component start before a test pauses or quits the game.
        engine->Frame(0.02);
    }
    void TearDown() override {
        // Destroying the engine counts as quitting and schedules reminders, so it has to happen
        // while the temporary folder still exists.
        engine.reset();  // its store with it
    }
    // Opens the database anew on each call, so the tests see what was really written to the
    // folder.
    std::vector<rt::PendingNotification> Pending() { return rt::NotificationStore(dataDir).Pending(); }

    rt::test::TempFolder data;
    // Initialised from data, so it has to be declared after it.
    const std::filesystem::path dataDir = data.path();
    std::optional<rt::Engine> engine;
};

// On a desktop quitting is how a player leaves, and starting is coming back.
TEST_F(Reminders, QuittingLeavesSixPendingAndTheNextStartCancelsThem) {
    // No pause comes first: destroying the engine alone has to schedule the reminders.
    engine.reset();
    EXPECT_EQ(Pending().size(), 6u) << "the quit counts as going to the background";
    rt::test::BuildPartEngine(engine, {.dataDir = dataDir});
    engine->CreateObject("Notify")->AddComponent<Notify>();
    engine->Frame(0.02);
    EXPECT_TRUE(Pending().empty()) << "the player is back";
}

TEST_F(Reminders, GoingToTheBackgroundSchedulesSixTimedFromThatMomentAndComingBackCancelsThem) {
    engine->SetApplicationPaused(true);
    const auto first = Pending();
    ASSERT_EQ(first.size(), 6u);
    engine->SetApplicationPaused(false);
    EXPECT_TRUE(Pending().empty());

    // Puts the second pause clearly later than the first, so that every new due time can be
    // compared as strictly greater.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The moment of the pause lies between before and after, which gives each due time a lower and
    // an upper bound.
    const auto before = rt::WallClock::now();
    engine->SetApplicationPaused(true);
    const auto after = rt::WallClock::now();
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 6u);
    // Days after the pause. They are matched by index, so Pending() has to list the earliest
    // reminder first.
    const int expectedDays[] = {2, 4, 6, 8, 10, 15};
    const WordIDs titles[] = {WordIDs::NotifiyTittleOne, WordIDs::NotifiyTittleTwo, WordIDs::NotifyTittleThree,
                              WordIDs::NotifiyTittleFour, WordIDs::NotifiyTittleFive, WordIDs::NotifiyTittleSix};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const rt::PendingNotification& n = pending[i];
        // The 2 ms allow for a due time kept a little coarser than the clock. The upper bound
        // needs no such room, because cutting a time off only makes it earlier.
        EXPECT_GE(n.due, before + days(expectedDays[i]) - std::chrono::milliseconds(2));
        EXPECT_LE(n.due, after + days(expectedDays[i]));
        EXPECT_GT(n.due, first[i].due) << "timed from the second moment";
        EXPECT_EQ(n.title, rt::Localisation::TextIn(*engine, "en", WordIDName(titles[i])));
        // Each description directly follows its title in WordIDs, so title + 1 is its text. A word
        // inserted between the two would break this.
        EXPECT_EQ(n.text, rt::Localisation::TextIn(*engine, "en", WordIDName(WordIDs(int(titles[i]) + 1))));
        EXPECT_EQ(n.icon, rt::Notifications::kAppIcon);
        EXPECT_EQ(n.color, (rt::Color{0, 0, 1, 1}));
        EXPECT_EQ(n.kind, rt::SmallIcon::Bell);
    }
}

TEST_F(Reminders, FiveDaysAwayDeliversTheFirstTwoAndReturningCancelsTheRest) {
    // Read before the pause, so the due times are at or just after pausedAt + 2, 4, 6 days and so
    // on. Day 5 is then about a day away from both the second and the third.
    const auto pausedAt = rt::WallClock::now();
    engine->SetApplicationPaused(true);
    rt::NotificationStore store(dataDir);
    RecordingNotifier desktop;
    const rt::DeliveryReport report = rt::DeliverDue(store, desktop, pausedAt + days(5));
    EXPECT_EQ(report.shown, 2);
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{Localise(*engine, WordIDs::NotifiyTittleOne),
                                                       Localise(*engine, WordIDs::NotifiyTittleTwo)}));
    // Six scheduled less two shown.
    EXPECT_EQ(Pending().size(), 4u);
    engine->SetApplicationPaused(false);
    EXPECT_TRUE(Pending().empty());
}

// The texts are fixed when the reminders are scheduled, so a new language shows from the next
// pause on.
TEST_F(Reminders, ALanguageChangeBetweenTwoBackgroundMomentsChangesTheTexts) {
    engine->SetApplicationPaused(true);
    EXPECT_EQ(Pending().front().title, rt::Localisation::TextIn(*engine, "en", "NotifiyTittleOne"));
    engine->SetApplicationPaused(false);
    ASSERT_TRUE(rt::Localisation::SetLanguage(*engine, "tr"));
    engine->SetApplicationPaused(true);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 6u);
    EXPECT_EQ(pending.front().title, rt::Localisation::TextIn(*engine, "tr", "NotifiyTittleOne"));
    // Guards against a missing Turkish text that falls back to English, which the check above
    // could not notice.
    EXPECT_NE(pending.front().title, rt::Localisation::TextIn(*engine, "en", "NotifiyTittleOne"));
    EXPECT_EQ(pending.back().text, rt::Localisation::TextIn(*engine, "tr", "NotifiyDescSix"));
}

}  // namespace
