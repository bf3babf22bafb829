// The remote settings manager against the real development backend (see
// RemoteFixture.h).
#include "tests/services/remote/RemoteFixture.h"
#include "tests/support/PartEngine.h"

namespace {

using namespace remote_test;
using backend::BackendServer;
using backend::Fault;

// Each row is a first start of its own and passes three moments in order: the settings fetch 3 s
// in, the write to the store 3 s after the reply, and the promotion fetch 0.5 s after that write.
// The checks sit just before and just after each moment, so a delay that drifts by more than a few
// frames fails here.
TEST_F(RemoteManager, FirstStartCountsTheSessionFetchesAtThreeSecondsAndStoresTheRegionsBlock) {
    struct Case {
        std::optional<std::string> countryPromo;  // nullopt: never written
        std::string block;
        std::string promoLog;  // the promotion fetch that follows the stored copy
    };
    // The region is compared exactly. "USA" picks the US block while "US" does not, lower-case
    // "tr" misses TR, and an absent key lands on OTHER like any unknown text. The third column
    // differs because each block's own switches choose where the promotions come from.
    const Case cases[] = {
        {"TR", "TR", "fetching the fixed promotions from /promo/global.json"},
        {"USA", "US", "fetching the random promotions from /promo/random.json"},
        {"OTHER", "OTHER", "fetching the fixed promotions from /promo/local.json"},
        {"US", "OTHER", "fetching the fixed promotions from /promo/local.json"},
        {"tr", "OTHER", "fetching the fixed promotions from /promo/local.json"},
        {std::nullopt, "OTHER", "fetching the fixed promotions from /promo/local.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countryPromo.value_or("(absent)"));
        // Without this, the previous row's copy and its session count would carry over, and
        // Session would read 2 in the second row.
        rt::Prefs::DeleteAll(*engine);
        if (c.countryPromo) rt::Prefs::SetString(*engine, "CountryPromo", *c.countryPromo);
        // The server outlives the rows and its counter keeps growing, so each row compares against
        // the count at its own start.
        const int before = server->RequestCount("/settings.json");
        rt::LogCapture log;
        MainRemoteManager& m = StartGame();

        EXPECT_EQ(MainRemoteManager::MRM.Get(), &m);
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "Session"), 1);
        RunTo(2.98);
        EXPECT_EQ(server->RequestCount("/settings.json"), before) << "nothing is asked before 3 s";
        RunTo(3.06);
        EXPECT_EQ(server->RequestCount("/settings.json"), before + 1);
        EXPECT_TRUE(m.GameRemoteSettigsLoaded);

        const rt::Json block = Block(c.block);
        // The loop walks the served block rather than a list of fields, so a member added to the
        // document is compared too.
        for (const auto& [name, value] : block.items()) EXPECT_EQ(FieldOf(m, name), value) << name;
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "SavedGameRemote")) << "stored 3 s after the reply, not before";

        RunTo(6.1);
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "SavedGameRemote"), 1);
        // Booleans are stored as the integers 1 and 0. The fallbacks -1 and "?" make a missing key
        // fail instead of passing for a 0 or an empty text.
        for (const rt::FieldInfo* f : StoredSettings()) {
            const rt::Json& v = block[f->name];
            if (f->kind == rt::FieldKind::Bool) EXPECT_EQ(rt::Prefs::GetInt(*engine, f->name, -1), v.get<bool>() ? 1 : 0) << f->name;
            else if (f->kind == rt::FieldKind::Int) EXPECT_EQ(rt::Prefs::GetInt(*engine, f->name, -1), v.get<int>()) << f->name;
            else EXPECT_EQ(rt::Prefs::GetString(*engine, f->name, "?"), v.get<std::string>()) << f->name;
        }
        // The total catches keys that nobody asked for: 33 when the row wrote CountryPromo itself,
        // 32 when it did not.
        EXPECT_EQ(StoredKeys().size(), 30u + 2u + (c.countryPromo ? 1u : 0u)) << "30 settings, Session, SavedGameRemote";
        EXPECT_FALSE(log.Contains("Promotions: fetching"));
        RunTo(6.56);
        std::string promoLog = c.promoLog;
        // The table cannot know the server's port. The search finds the blank before the path, and
        // replacing zero characters after it inserts the base address, so "from
        // /promo/global.json" becomes "from" plus the full URL.
        promoLog.replace(promoLog.find(" /") + 1, 0, server->BaseUrl());
        EXPECT_TRUE(log.Contains(promoLog)) << promoLog << ": asked 0.5 s after the settings were stored";
        if (c.block == "TR") {
            EXPECT_EQ(m.LocalPromojsonUrl, server->Url("/promo/global.json")) << "GlobalPromoActive";
        }
    }
}

TEST_F(RemoteManager, ASecondStartCountsTwoAndReturningToTheFirstSceneCountsNothing) {
    // The real main menu scene, pointed at the test's backend.
    for (int start = 1; start <= 2; ++start) {
        // Each pass builds a new engine over the same data folder, so the store survives as it
        // does between two launches. The second scene load inside a pass stands for coming back to
        // the menu within one launch.
        rt::test::BuildPartEngine(engine, {.dataDir = dataDir});
        // The addresses must be in place before the scene loads, because the manager in the scene
        // takes its jsonUrl from them, as the check below confirms.
        MainRemoteManager::SetAddresses(*engine, {.settings = server->Url("/settings.json"),
                                                  .localPromo = server->Url("/promo/local.json"),
                                                  .randomPromo = server->Url("/promo/random.json")});
        // No geolocation answer: the consent check asks nothing and holds nothing still.
        GDPR::SetGeolocationUrl(*engine, server->Url("/no-geolocation"));
        engine->AddSystem(std::make_unique<rt::HttpSystem>());
        engine->AddSystem(std::make_unique<ads::AdsSystem>(*engine, ads::TestNetworkConfig{}, 0));
        LoadMenuServices(*engine);
        Frame();
        // The engine is built here by hand, so the start of the run is recorded by hand as well,
        // ahead of the timed waits.
        startTime = engine->time().time;
        ASSERT_TRUE(MainRemoteManager::MRM) << "the main menu holds the manager";
        EXPECT_EQ(MainRemoteManager::MRM->jsonUrl, server->Url("/settings.json"));
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "Session"), start);
        // At 4 s this start's own fetch is behind us and is part of the count. A second manager
        // that ran its start after the reload would ask again about 3 s later, well inside the
        // wait to 12 s.
        RunTo(4);
        const int fetches = server->RequestCount("/settings.json");

        LoadMenuServices(*engine);
        RunTo(12);
        EXPECT_EQ(engine->FindObjectsOfType<MainRemoteManager>().size(), 1u) << "the copy in the scene is destroyed";
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "Session"), start) << "returning to the menu is not a new session";
        EXPECT_EQ(server->RequestCount("/settings.json"), fetches) << "and fetches nothing";
    }
}

TEST_F(RemoteManager, ADocumentWithoutStoragePermissionAppliesForThisRunOnly) {
    // The member is removed, not set to false, and the design value below is true. The test
    // therefore shows that absence alone withdraws the permission.
    EditSettings([](rt::Json& doc) { doc["OTHER"].erase("DONTCHANCE"); });
    rt::LogCapture log;
    MainRemoteManager& m = StartGame([](MainRemoteManager& m) { m.DONTCHANCE = true; });
    RunTo(12);
    EXPECT_TRUE(m.GameRemoteSettigsLoaded);
    EXPECT_FALSE(m.DONTCHANCE);
    EXPECT_EQ(m.AdmobAppId, "dev-app-OTHER");
    // Storing would have happened at about 6 s, so by 12 s its absence is certain. The promotion
    // fetch follows the storing and does not happen either.
    EXPECT_EQ(StoredKeys(), std::vector<std::string>{"Session"});
    EXPECT_FALSE(log.Contains("Promotions: fetching"));
}

TEST_F(RemoteManager, WithTheBackendDownTheStoredCopyIsLoadedAndTheFetchRetriedAfter62Seconds) {
    StoreCopy("stored-app");
    // The port is kept in a variable because the revived server has to listen on the very same one
    // for the retry to reach it.
    const int deadPort = DeadPort();
    MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
        m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
    });
    EXPECT_TRUE(m.SettingsSaved);
    // The countdown is set to 60 when a fetch fails, which makes that value the mark of a failure
    // throughout these tests. The next request still goes out 62 s after the failure, not 60.
    const double failedAt = RunUntil([&] { return m.CountDownforTryAgainGameSettings == 60; }, 10);
    ASSERT_GT(failedAt, 3);
    EXPECT_FALSE(m.GameRemoteSettigsLoaded);
    EXPECT_EQ(m.AdmobAppId, "stored-app");
    EXPECT_EQ(m.AdmobShowBetweenAds, 42);
    EXPECT_TRUE(m.ForceUpdate);

    // The backend comes back on that port; the next request waits for 62 s.
    BackendServer revived({.root = rootDir});
    ASSERT_EQ(revived.Start(deadPort), deadPort);
    // The two waits bracket the retry: nothing yet at 61.9 s, exactly one request by 62.06 s.
    RunTo(failedAt + 61.9);
    EXPECT_EQ(revived.RequestCount("/settings.json"), 0);
    RunTo(failedAt + 62.06);
    EXPECT_EQ(revived.RequestCount("/settings.json"), 1);
    EXPECT_TRUE(m.GameRemoteSettigsLoaded);
    EXPECT_EQ(m.AdmobAppId, "dev-app-OTHER");
}

TEST_F(RemoteManager, WithoutNetworkOrStoredCopyTheDesignValuesHoldAndEveryFailureRetries) {
    const int deadPort = DeadPort();
    MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
        m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
        m.AdmobAppId = "design";
    });
    // The second wait in the loop lets the countdown leave 60. Without it the next pass would find
    // the same failure still showing and record it again.
    std::vector<double> failures;
    for (int i = 0; i < 3; ++i) {
        failures.push_back(RunUntil([&] { return m.CountDownforTryAgainGameSettings == 60; }, 300));
        RunUntil([&] { return m.CountDownforTryAgainGameSettings != 60; }, 300);
    }
    // The first failure is seen a frame after the request at 3 s, hence 3.02. Each later one adds
    // the 62 s wait and again one frame, so the times run roughly 3.02, 65.04, 127.06.
    EXPECT_NEAR(failures[0], 3.02, 0.05);
    EXPECT_NEAR(failures[1] - failures[0], 62.02, 0.05);
    EXPECT_NEAR(failures[2] - failures[1], 62.02, 0.05);
    EXPECT_EQ(m.AdmobAppId, "design");
    EXPECT_EQ(rt::Prefs::GetInt(*engine, "Session"), 1);
}

TEST_F(RemoteManager, StoredBooleansFollowTheZeroOneRule) {
    struct Case {
        std::optional<int> stored;  // "AdmobActive"; nullopt: absent
        bool design;
        bool expected;
    };
    // Only 1 and 0 count as stored booleans. 2 and -1 leave the design value alone, so {2, true}
    // stays true and {2, false} stays false, whereas an absent key reads as 0 and turns a design
    // value of true off.
    const Case cases[] = {
        {1, false, true}, {0, true, false}, {2, true, true}, {2, false, false}, {-1, true, true}, {std::nullopt, true, false},
    };
    const int deadPort = DeadPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "absent") << ", design "
                                        << c.design);
        rt::Prefs::DeleteAll(*engine);
        // The flag makes the manager load the stored copy, and the dead port keeps a reply from
        // overwriting what was loaded.
        rt::Prefs::SetInt(*engine, "SavedGameRemote", 1);
        if (c.stored) rt::Prefs::SetInt(*engine, "AdmobActive", *c.stored);
        rt::Prefs::SetString(*engine, "AdmobAppId", "stored-app");
        MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
            m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
            m.AdmobActive = c.design;
            m.Update = true;         // absent in the stored copy: turns off
            m.Version = "design";    // absent in the stored copy: kept
        });
        // This is just past the failed fetch at about 3.02 s and long before the retry.
        RunTo(3.1);
        EXPECT_EQ(m.AdmobAppId, "stored-app") << "the stored copy was loaded";
        EXPECT_EQ(m.AdmobActive, c.expected);
        EXPECT_FALSE(m.Update);
        EXPECT_EQ(m.Version, "design");
    }

    // The saved flag itself: 2 leaves SettingsSaved at its design-time value.
    for (bool design : {true, false}) {
        // With 2 in the store the flag follows the design value, and the flag in turn decides
        // whether the copy is loaded. The text of AdmobAppId thus equals "stored-app" exactly when
        // the design value was true.
        rt::Prefs::DeleteAll(*engine);
        rt::Prefs::SetInt(*engine, "SavedGameRemote", 2);
        rt::Prefs::SetString(*engine, "AdmobAppId", "stored-app");
        MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
            m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
            m.SettingsSaved = design;
        });
        RunTo(3.1);
        EXPECT_EQ(m.SettingsSaved, design);
        EXPECT_EQ(m.AdmobAppId == "stored-app", design);
    }
}

TEST_F(RemoteManager, AReplyThatIsNotTheDocumentFallsBackToTheStoredCopyAndRetries) {
    for (Fault fault : {Fault::Garbage, Fault::Truncate, Fault::Status500, Fault::Drop, Fault::RedirectLoop}) {
        SCOPED_TRACE(backend::FaultName(fault));
        rt::Prefs::DeleteAll(*engine);
        StoreCopy("stored-app");
        // The fault is changed while the server is stopped, and the restart takes the same port,
        // so addresses already handed out stay valid.
        server->Stop();
        server->options().fault = fault;
        ASSERT_EQ(server->Start(port), port);
        rt::LogCapture log;
        MainRemoteManager& m = StartGame([](MainRemoteManager& m) { m.AdmobAppId = "design"; });
        const double failedAt = RunUntil([&] { return m.CountDownforTryAgainGameSettings == 60; }, 10);
        ASSERT_GT(failedAt, 3) << "a failure starts the retry countdown";
        EXPECT_FALSE(m.GameRemoteSettigsLoaded);
        EXPECT_EQ(m.AdmobAppId, "stored-app");
        // The failed fetch may leave lines in the log, but none at error level.
        EXPECT_EQ(log.Errors(), 0u);
        // An accepted reply would be stored 3 s after it arrived. Ten seconds leave ample room for
        // that and end well before the retry.
        RunTo(failedAt + 10);
        EXPECT_EQ(rt::Prefs::GetString(*engine, "AdmobAppId"), "stored-app") << "nothing of the reply is stored";

        // One kind of fault is enough to play the recovery, which takes another minute of game
        // time.
        if (fault != Fault::Garbage) continue;
        // The portal lets us through: the retry reads the document.
        server->Stop();
        server->options().fault = Fault::None;
        ASSERT_EQ(server->Start(port), port);
        RunTo(failedAt + 62.06);
        EXPECT_TRUE(m.GameRemoteSettigsLoaded);
        EXPECT_EQ(m.AdmobAppId, "dev-app-OTHER");
        // The retry succeeds at about 62 s and its result is stored 3 s later, so the store is
        // read just after 65 s.
        RunTo(failedAt + 65.1);
        EXPECT_EQ(rt::Prefs::GetString(*engine, "AdmobAppId"), "dev-app-OTHER");
    }
}

TEST_F(RemoteManager, AJsonReplyWithoutAnySettingsBlockIsNoDocument) {
    struct Case {
        const char* reply;
        bool isDocument;
    };
    // A reply counts as a document when at least one of US, TR and OTHER is an object. In the
    // third row "US" is a text, so it does not count. In the fourth only US exists while the
    // region is OTHER, so AdmobAppId becomes empty rather than "design" or "stored-app".
    const Case cases[] = {
        {"{}", false},
        {R"({"error": "unauthorized"})", false},
        {R"({"message": "Internal server error", "US": "unavailable"})", false},  // an API gateway's page
        // Some block, not the region's: the region's block reads as all defaults.
        {R"({"US": {"AdmobAppId": "us-app", "DONTCHANCE": true}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        rt::Prefs::DeleteAll(*engine);
        StoreCopy("stored-app");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game asks for it.
        std::ofstream(rootDir / "settings.json") << c.reply;
        rt::LogCapture log;
        MainRemoteManager& m = StartGame([](MainRemoteManager& m) { m.AdmobAppId = "design"; });
        // Waiting for either outcome lets a row that goes the wrong way fail on the comparison
        // below instead of running into the time limit.
        ASSERT_GT(RunUntil([&] { return m.GameRemoteSettigsLoaded || m.CountDownforTryAgainGameSettings == 60; }, 10), 3);
        EXPECT_EQ(m.GameRemoteSettigsLoaded, c.isDocument);
        EXPECT_EQ(m.AdmobAppId, c.isDocument ? "" : "stored-app");
        EXPECT_EQ(log.Contains("holds none of the settings blocks US, TR and OTHER"), !c.isDocument);
        if (!c.isDocument) {
            EXPECT_EQ(m.CountDownforTryAgainGameSettings, 60) << "a retry follows";
        }
    }
}

TEST_F(RemoteManager, AMemberThatCannotBeReadKeepsTheValueInForce) {
    // Each edited member is unreadable in its own way: a text for a boolean, a number for a text,
    // and two numbers out of range. The removed Version is the contrast, since absence gives the
    // default while an unreadable value changes nothing.
    EditSettings([](rt::Json& doc) {
        rt::Json& other = doc["OTHER"];
        other["AdmobActive"] = "yes";
        other["AdmobAppId"] = 5;
        other["AdmobShowBetweenAds"] = "BEYOND";
        other["AppOpenSessionCountForStartGame"] = 3e9;  // does not fit an int
        other.erase("Version");                          // absent: the default, as ever
    });
    std::ifstream in(rootDir / "settings.json");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // 1e400 is beyond a double, so it cannot be set as a JSON number and is written into the text
    // instead. The marker and its two quotes are the 8 characters replaced.
    text.replace(text.find("\"BEYOND\""), 8, "1e400");
    std::ofstream(rootDir / "settings.json") << text;

    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "with a stored copy" : "without a stored copy");
        rt::Prefs::DeleteAll(*engine);
        if (stored) StoreCopy("stored-app");
        rt::LogCapture log;
        // The design values differ from those in the stored copy, so the checks can tell which of
        // the two stayed in force. AdmobShowBetweenAds, for example, ends at 42 with a stored copy
        // and at 17 without.
        MainRemoteManager& m = StartGame([](MainRemoteManager& m) {
            m.AdmobActive = false;
            m.AdmobAppId = "design";
            m.AdmobShowBetweenAds = 17;
            m.AppOpenSessionCountForStartGame = 2;
            m.Version = "9";
        });
        ASSERT_GT(RunUntil([&] { return m.GameRemoteSettigsLoaded; }, 10), 3);
        EXPECT_EQ(m.AdmobActive, stored);
        EXPECT_EQ(m.AdmobAppId, stored ? "stored-app" : "design");
        EXPECT_EQ(m.AdmobShowBetweenAds, stored ? 42 : 17);
        EXPECT_EQ(m.AppOpenSessionCountForStartGame, stored ? 42 : 2);
        EXPECT_EQ(m.Version, "");
        EXPECT_EQ(m.AdmobBanner, "dev-banner-OTHER") << "the readable members apply";
        for (const char* member : {"OTHER.AdmobActive", "OTHER.AdmobAppId", "OTHER.AdmobShowBetweenAds",
                                   "OTHER.AppOpenSessionCountForStartGame"})
            EXPECT_TRUE(log.Contains(member)) << member << " is logged";
        // Applying the reply also writes the settings back 3 s later, and this must not replace
        // good stored values with defaults.
        RunTo(Now() + 3.1);
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "AdmobActive", -1), stored ? 1 : 0) << "the stored copy keeps its good values";
        EXPECT_EQ(rt::Prefs::GetString(*engine, "AdmobAppId"), stored ? "stored-app" : "design");
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "AdmobShowBetweenAds"), stored ? 42 : 17);
    }
}

TEST_F(RemoteManager, StartAdsCopiesTheTemplateAtSevenSeconds) {
    StartGame([&](MainRemoteManager& m) {
        m.AdsControllerTemplate = &engine->templates().Add("AdsProbe", rt::Json{{"name", "AdsProbe"}}, "test");
    });
    auto copies = [&] {
        size_t n = 0;
        // Matching by prefix also counts a copy whose name has something appended to it.
        for (rt::GameObject* o : engine->Objects())
            if (o->name.starts_with("AdsProbe")) ++n;
        return n;
    };
    RunTo(6.98);
    EXPECT_EQ(copies(), 0u);
    RunTo(7.02);
    EXPECT_EQ(copies(), 1u);
    RunTo(20);
    EXPECT_EQ(copies(), 1u) << "once";
}

TEST_F(RemoteManager, TheFrameRateFollowsTheChoiceAtEveryPhysicsStep) {
    const std::pair<FPS, int> cases[] = {{FPS::Fps30, 30}, {FPS::Fps60, 60}, {FPS::Fps120, 120}, {FPS(7), 60}};
    MainRemoteManager& m = StartGame();
    // The choice 7 is none of the enumerators and falls back to 60. Resetting the target to -1
    // before each frame keeps the 60 of an earlier row from passing for a fresh one.
    for (const auto& [choice, target] : cases) {
        m.fps = choice;
        engine->application().targetFrameRate = -1;
        Frame();
        EXPECT_EQ(engine->application().targetFrameRate, target) << int(choice);
    }
}

TEST_F(RemoteManager, TheRewardedCountdownShowsMinutesAndSecondsUntilItEnds) {
    // Minutes do not roll over into hours: 6005 is 100 x 60 + 5 and reads "100:05".
    const std::pair<int, const char*> formats[] = {
        {0, "00:00"}, {9, "00:09"}, {59, "00:59"}, {60, "01:00"}, {124, "02:04"}, {3600, "60:00"}, {6005, "100:05"},
    };
    for (const auto& [seconds, text] : formats) EXPECT_EQ(MainRemoteManager::FormatTime(seconds), text) << seconds;

    rt::Text* label = nullptr;
    const int deadPort = DeadPort();
    MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
        m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
        m.AdmobShowBetweenAds = 125;
        label = engine->CreateObject("RewardCountDown")->AddComponent<rt::Text>();
        m.RewardCountDown = label;
    });
    RunTo(10);
    const double reset = Now();
    m.ResetCountDownRewardAds();
    EXPECT_EQ(m.CountDownfoRewardBetween, 125);
    // The readings fall half a second after a tick. One tick after 125 leaves 124, which is 2 x 60
    // + 4; after 124 ticks 1 is left, and after 125 none.
    RunTo(reset + 1.5);
    EXPECT_EQ(label->text, "02:04");
    RunTo(reset + 124.5);
    EXPECT_EQ(label->text, "00:01");
    RunTo(reset + 125.5);
    EXPECT_EQ(label->text, "00:00");
    // Clearing the label shows whether it is written again. It is refilled once after reaching
    // zero, and the second clearing then lasts.
    label->text.clear();
    RunTo(reset + 126.5);
    EXPECT_EQ(label->text, "00:00") << "shown once more a second later";
    label->text.clear();
    RunTo(reset + 130);
    EXPECT_EQ(label->text, "") << "then the countdown has ended";
    EXPECT_EQ(m.CountDownfoRewardBetween, 0);

    // Without a label the countdown runs all the same.
    m.RewardCountDown = nullptr;
    m.AdmobShowBetweenAds = 3;
    m.ResetCountDownRewardAds();
    RunTo(Now() + 3.5);
    EXPECT_EQ(m.CountDownfoRewardBetween, 0);
}

}  // namespace
