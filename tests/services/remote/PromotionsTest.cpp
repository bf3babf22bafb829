// The promotion slots of the garage (the real Garage_Promo template) and the
// manager's promotion fetches, against the real development backend (see
// RemoteFixture.h): fixed blocks per region, random draws, stored copies, retries
// of failed pictures, links, and pictures that try to hurt.
#include "services/remote/PromoAdsController.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/services/Picture.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/Selectable.h"
#include "tests/services/remote/RemoteFixture.h"
#include "tests/support/PartEngine.h"

namespace {

using namespace remote_test;

using Slots = std::array<PromoAdsController*, 5>;  // by SelectPromo
// The order must match SelectPromo, because one index serves both this list and Slots. The names
// also form the store keys, such as "AdsOneImage" and "SavedPromoOneURL".
constexpr std::array<const char*, 5> kSlotNames{"One", "Two", "Three", "Four", "Banner"};

// Adds to the base fixture ways to open slots, to edit the served promotion documents and to
// compare what a slot shows with a file under the backend's root. Edits go to rootDir and have to
// be made before the fetch that should see them.
class Promotions : public RemoteManager {
protected:
    // The main menu's services with every document missing (the design-time slots
    // alone), laid out by an interface system of its own.
    rt::UiSystem* OpenMenuWithNoDocuments() {
        // The engine is replaced first, then the addresses are set, and only then is the scene
        // loaded, since the services in the scene begin with what they find.
        rt::test::BuildPartEngine(engine, {.dataDir = dataDir});
        MainRemoteManager::SetAddresses(*engine, {.settings = server->Url("/missing.json"),
                                                  .localPromo = server->Url("/missing-local.json"),
                                                  .randomPromo = server->Url("/missing-random.json")});
        GDPR::SetGeolocationUrl(*engine, server->Url("/no-geolocation"));
        rt::UiSystem* ui = engine->AddSystem(std::make_unique<rt::UiSystem>(*engine));
        LoadMenuServices(*engine);
        return ui;
    }

    // The garage's slots, as a scene load makes them; they start in the next frame.
    Slots AddSlots() {
        rt::GameObject* copy = engine->Instantiate(engine->templates().Get("Garage_Promo"));
        Slots slots{};
        // Inactive children are included, so a hidden slot is found too. A slot the template lacks
        // stays null in the array and is reported by the loop below.
        for (PromoAdsController* c : copy->GetComponentsInChildren<PromoAdsController>(true))
            slots[size_t(c->selectPromo)] = c;
        for (PromoAdsController* c : slots) EXPECT_NE(c, nullptr);
        return slots;
    }
    // Reads the icon object's own switch, not that of its parents, and says nothing about which
    // picture is set. ExpectShows covers that.
    static bool Shown(const PromoAdsController& slot) { return slot.iconObject->activeSelf(); }
    // The picture a slot shows is the served file at `path` (under the backend's root).
    void ExpectShows(const PromoAdsController& slot, const std::string& path) {
        // An ASSERT here leaves only this helper, so the calling test goes on to its other slots.
        // The file is decoded with the game's own decoder and compared pixel by pixel, because the
        // slot holds a decoded picture and no longer the bytes it came from.
        ASSERT_TRUE(Shown(slot)) << path;
        const auto shown = slot.icon->overridePicture();
        ASSERT_TRUE(shown) << path;
        std::ifstream in(rootDir / path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        const auto expected = rt::DecodePicture(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
        ASSERT_TRUE(expected) << path << ": " << error;
        EXPECT_EQ(shown->width, expected->width) << path;
        EXPECT_TRUE(shown->pixels == expected->pixels) << "slot shows another picture than " << path;
    }
    // "${BASE}/pictures/x.png" -> "pictures/x.png".
    static std::string FileOf(const std::string& address) {
        // The leading slash is dropped so that the result can be joined to rootDir, and callers
        // that need a request path put it back. An address without "/pictures/" comes back
        // unchanged.
        const size_t at = address.find("/pictures/");
        return at == std::string::npos ? address : address.substr(at + 1);
    }
    void KeepPool(const std::string& pool, size_t entries) {
        // Keeps the first entries of the pool. A size above the present one would pad the array
        // with nulls, so a caller that wants more has to supply real entries itself.
        EditDocument("promo/random.json", [&](rt::Json& d) { d[pool].get_ref<rt::Json::array_t&>().resize(entries); });
    }
    void RandomFor(const std::string& block) {
        EditSettings([&](rt::Json& d) { d[block]["RandomPromoActive"] = true; });
    }
    // Design-time fixed promotions: the backend's local block of a region.
    std::function<void(MainRemoteManager&)> DesignedFixed(const std::string& block) {
        // The block is read now and copied into the returned function, so later edits of the
        // document do not change it. The function also holds this fixture's pointer and must not
        // outlive the test.
        const rt::Json b = ReadJsonFile(rootDir / "promo/local.json")[block];
        return [this, b](MainRemoteManager& m) {
            const rt::TypeInfo& type = MainRemoteManager::StaticType();
            for (const auto& [name, value] : b.items()) {
                // Fields are set by name through reflection, the way a document is read. Texts
                // pass through Served first, because the file holds a placeholder where the
                // server's address belongs.
                const rt::FieldInfo* f = type.FindField(name);
                ASSERT_NE(f, nullptr) << name;
                rt::ReadContext ctx;
                f->read(&m, value.is_string() ? rt::Json(Served(value)) : value, ctx);
            }
        };
    }
};

TEST_F(Promotions, TheSlotsShowTheFixedBlockOfTheRegionAtTheirDelaysAndItIsStored) {
    // The US block would otherwise ask for random promotions, and this test is about the fixed
    // ones.
    EditSettings([](rt::Json& d) { d["US"]["RandomPromoActive"] = false; });
    struct Case {
        std::string region, document, block;
    };
    const Case cases[] = {
        {"TR", "promo/global.json", "MRMTR"},  // GlobalPromoActive
        {"USA", "promo/local.json", "MRMUS"},
        {"OTHER", "promo/local.json", "MRMOTHER"},
    };
    // Seconds from the opening of the garage, indexed like kSlotNames, so the last entry is the
    // banner's.
    const std::array<double, 5> delays{2, 2.5, 3, 3.5, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        rt::Prefs::DeleteAll(*engine);
        rt::Prefs::SetString(*engine, "CountryPromo", c.region);
        MainRemoteManager& m = StartGame();
        RunTo(7.56);  // settings at 3 s, stored at 6 s, fetched at 6.5 s, stored at 7.5 s
        EXPECT_TRUE(m.LocalPromoSettigsLoaded);
        const rt::Json block = ReadJsonFile(rootDir / c.document)[c.block];
        for (size_t i = 0; i < kSlotNames.size(); ++i) {
            const std::string slot = kSlotNames[i];
            // The switch is stored as 1 or 0 like the other booleans, and the two addresses are
            // stored with the server's address already filled in.
            EXPECT_EQ(rt::Prefs::GetInt(*engine, "Ads" + slot + "Avctive", -1), block["Ads" + slot + "Avctive"].get<bool>() ? 1 : 0);
            EXPECT_EQ(rt::Prefs::GetString(*engine, "Ads" + slot + "Image"), Served(block["Ads" + slot + "Image"]));
            EXPECT_EQ(rt::Prefs::GetString(*engine, "Ads" + slot + "URL"), Served(block["Ads" + slot + "URL"]));
        }
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "LocalPromoSaved"), 1);

        // The garage opens again (back from a wave): each slot decides at its delay.
        const Slots slots = AddSlots();
        const double opened = Now();
        std::array<int, 5> before{};
        // Request counts add up over the rows, so each slot's count is noted after opening and
        // before any frame has run.
        for (size_t i = 0; i < 5; ++i) before[i] = server->RequestCount("/" + FileOf(block[std::string("Ads") + kSlotNames[i] + "Image"]));
        // Game time only moves forward, so the slots are visited by rising delay: 1, 2, 2.5, 3 and
        // 3.5 s. Index order would have to go back from 3.5 to 1 for the banner.
        for (size_t i : {4u, 0u, 1u, 2u, 3u}) {  // by delay: the banner first
            const std::string path = "/" + FileOf(block[std::string("Ads") + kSlotNames[i] + "Image"]);
            const bool on = block[std::string("Ads") + kSlotNames[i] + "Avctive"];
            // The request is bracketed from 0.03 s before the delay to 0.07 s after it. A
            // switched-off slot must show no request at either end.
            RunTo(opened + delays[i] - 0.03);
            EXPECT_EQ(server->RequestCount(path), before[i]) << kSlotNames[i] << " asks no earlier than its delay";
            RunTo(opened + delays[i] + 0.07);
            EXPECT_EQ(server->RequestCount(path), before[i] + (on ? 1 : 0)) << kSlotNames[i];
        }
        // Retries come about 4 s apart, so 30 s would reveal several from a slot that should have
        // stayed quiet.
        RunTo(opened + 30);
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(kSlotNames[i]);
            const std::string prefix = std::string("Ads") + kSlotNames[i];
            if (block[prefix + "Avctive"].get<bool>()) {
                ExpectShows(*slots[i], FileOf(block[prefix + "Image"]));
                EXPECT_EQ(slots[i]->link(), Served(block[prefix + "URL"]));
            } else {
                EXPECT_FALSE(Shown(*slots[i])) << "a switched-off slot stays hidden";
                EXPECT_EQ(slots[i]->TryAgainCount, 0) << "and is never retried";
                EXPECT_EQ(server->RequestCount("/" + FileOf(block[prefix + "Image"])), before[i]);
            }
        }
    }
}

TEST_F(Promotions, AFailedFixedFetchShowsTheStoredCopyAndAbsentSwitchesTurnSlotsOff) {
    // The stored copy is written by hand to hold one case of each kind: a slot stored in full, a
    // switch with a value outside 0 and 1, and a third slot with no keys at all.
    rt::Prefs::SetInt(*engine, "AdsOneAvctive", 1);
    rt::Prefs::SetString(*engine, "AdsOneImage", server->Url("/pictures/tr-one.png"));
    rt::Prefs::SetString(*engine, "AdsOneURL", server->Url("/links/tr-one"));
    rt::Prefs::SetInt(*engine, "AdsTwoAvctive", 7);  // neither 1 nor 0: the field keeps its value
    rt::Prefs::SetInt(*engine, "LocalPromoSaved", 1);
    // An array is valid JSON, so the parser accepts it and the refusal has to come from the check
    // of its shape.
    EditDocument("promo/local.json", [](rt::Json& d) { d = rt::Json::array({1, 2}); });  // not a document
    MainRemoteManager& m = StartGame([](MainRemoteManager& m) {
        m.AdsTwoAvctive = true;
        m.AdsThreeAvctive = true;  // absent in the store: off
        m.AdsThreeImage = "design-three";
        m.AdsBannerAvctive = false;
    });
    EXPECT_TRUE(m.LocalPromoSaved);
    // The promotion fetch goes out at about 6.5 s, so by 7 s it has failed and the stored values
    // are the ones in force.
    RunTo(7);
    EXPECT_FALSE(m.LocalPromoSettigsLoaded);
    EXPECT_TRUE(m.AdsOneAvctive);
    EXPECT_EQ(m.AdsOneImage, server->Url("/pictures/tr-one.png"));
    EXPECT_TRUE(m.AdsTwoAvctive);
    EXPECT_FALSE(m.AdsThreeAvctive);
    EXPECT_EQ(m.AdsThreeImage, "design-three") << "an absent text keeps its value";
    const Slots slots = AddSlots();
    // Five seconds after the garage opened, past the longest delay of 3.5 s.
    RunTo(12);
    ExpectShows(*slots[0], "pictures/tr-one.png");
    EXPECT_FALSE(Shown(*slots[2]));
    EXPECT_EQ(rt::Prefs::GetString(*engine, "AdsOneImage"), server->Url("/pictures/tr-one.png")) << "nothing of the reply is stored";
}

TEST_F(Promotions, RandomModeFillsTheFourSlotsWithDistinctEntriesAndHidesTheBanner) {
    // Four entries are the smallest pool that can fill four slots, and all of them are drawn. Five
    // leave one entry over.
    for (const size_t pool : {4u, 5u}) {
        SCOPED_TRACE(pool);
        rt::Prefs::DeleteAll(*engine);
        RandomFor("OTHER");
        KeepPool("MRMRNDMOTHER", pool);
        // The OTHER pool is replaced by the US one, which has five entries. This also discards
        // whatever the resize to five left in the array.
        if (pool == 5) EditDocument("promo/random.json", [](rt::Json& d) { d["MRMRNDMOTHER"] = d["MRMRNDMUS"]; });
        const rt::Json entries = ReadJsonFile(rootDir / "promo/random.json")["MRMRNDMOTHER"];
        // 99 lies outside the pool and serves as a mark. It stays until the draw, and it also
        // keeps random mode from counting as in force while the entries are already loaded.
        MainRemoteManager& m = StartGame([](MainRemoteManager& m) { m.promoOne = 99; });
        // The fetch goes out at about 6.5 s and the draw follows 1 s after the reply. The checks
        // at 7.4 s and 7.56 s stand on the two sides of it.
        RunTo(7.4);
        EXPECT_TRUE(m.RandomPromoSettigsLoaded);
        ASSERT_EQ(m.Randomimage.size(), pool);
        EXPECT_EQ(m.promoOne, 99) << "the draw comes 1 s after the reply";
        EXPECT_FALSE(m.RandomModeInForce()) << "until then the picks point nowhere: slots show the fixed ones";
        RunTo(7.56);
        EXPECT_TRUE(m.RandomModeInForce());
        ASSERT_EQ(m.finishedNumbers.size(), 4u);
        // uniqueNumbers keeps what was not drawn: nothing from a pool of four, one entry from a
        // pool of five.
        EXPECT_EQ(m.uniqueNumbers.size(), pool - 4);
        const std::array<int, 4> picks{m.promoOne, m.promoTwo, m.promoThree, m.promoFour};
        // A set drops duplicates, so a size of four means that no two slots share an entry.
        EXPECT_EQ(std::set<int>(picks.begin(), picks.end()).size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(picks[i], m.finishedNumbers[i]);

        const Slots slots = AddSlots();
        RunTo(Now() + 5);
        for (size_t i = 0; i < 4; ++i) {
            const rt::Json& entry = entries[size_t(picks[i])];
            ExpectShows(*slots[i], FileOf(entry["image"]));
            EXPECT_EQ(slots[i]->link(), Served(entry["url"]));
            // A slot that shows a random picture also saves its address and link under its own
            // name. The test of the failed random fetch reads these back as its pool.
            EXPECT_EQ(rt::Prefs::GetString(*engine, std::string("SavedPromo") + kSlotNames[i] + "Image"), Served(entry["image"]));
            EXPECT_EQ(rt::Prefs::GetString(*engine, std::string("SavedPromo") + kSlotNames[i] + "URL"), Served(entry["url"]));
        }
        EXPECT_FALSE(Shown(*slots[4])) << "no banner in random mode";
        EXPECT_EQ(rt::Prefs::GetInt(*engine, "RandomPromoSaved"), 1);
        EXPECT_FALSE(rt::Prefs::HasKey(*engine, "AdsOneAvctive")) << "random mode fetches no fixed promotions";
    }
    // The draw is uniform over the pool: every entry turns up in slot One.
    MainRemoteManager& m = *MainRemoteManager::MRM;
    std::set<int> firsts;
    // A fixed seed makes the 200 draws repeatable. In an even draw one entry misses slot One every
    // time with a chance of 0.8 to the power of 200, so a missing entry means that it cannot be
    // drawn at all.
    engine->random().Seed(7);
    for (int i = 0; i < 200; ++i) {
        m.RandomList();
        firsts.insert(m.promoOne);
    }
    EXPECT_EQ(firsts.size(), 5u);
}

TEST_F(Promotions, APoolOfThreeLeavesEverySlotOnItsFixedPromotion) {
    RandomFor("OTHER");
    KeepPool("MRMRNDMOTHER", 3);
    // Random mode fetches no fixed promotions, so the ones the slots fall back to have to be set
    // at design time.
    MainRemoteManager& m = StartGame(DesignedFixed("MRMTR"));
    // The draw would have come at about 7.5 s, so at 8 s an empty finishedNumbers means there was
    // none.
    RunTo(8);
    EXPECT_TRUE(m.RandomPromoSettigsLoaded);
    EXPECT_EQ(m.Randomimage.size(), 3u);
    EXPECT_TRUE(m.finishedNumbers.empty()) << "no draw";
    const Slots slots = AddSlots();
    RunTo(Now() + 5);
    const rt::Json block = ReadJsonFile(rootDir / "promo/local.json")["MRMTR"];
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(kSlotNames[i]);
        const std::string prefix = std::string("Ads") + kSlotNames[i];
        if (block[prefix + "Avctive"].get<bool>()) ExpectShows(*slots[i], FileOf(block[prefix + "Image"]));
        else EXPECT_FALSE(Shown(*slots[i]));
    }
    EXPECT_TRUE(Shown(*slots[4])) << "the banner is shown in fixed mode";
    // No slot showed a random picture, so nothing was saved as one.
    EXPECT_FALSE(rt::Prefs::HasKey(*engine, "RandomPromoSaved"));
}

TEST_F(Promotions, APictureThatAlwaysFailsIsTriedElevenTimesFourSecondsApartThenStaysHidden) {
    const int deadPort = DeadPort();
    MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
        // With settings out of reach no promotion document is fetched either, and the slot keeps
        // the missing picture given here.
        m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
        m.AdsOneAvctive = true;
        m.AdsOneImage = server->Url("/pictures/missing.png");
    });
    (void)m;
    const Slots slots = AddSlots();
    std::vector<double> tries;
    // The first try and ten retries end at about 2.02 + 10 x 4.02 = 42.2 s. A twelfth would come
    // near 46 s, so running on to 80 s shows that there is none.
    while (Now() < 80) {
        const int before = server->RequestCount("/pictures/missing.png");
        Frame();
        // Stepping one frame at a time turns the server's plain counter into the moment of each
        // request.
        if (server->RequestCount("/pictures/missing.png") > before) tries.push_back(Now());
    }
    // The count is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(tries.size(), 11u);
    EXPECT_NEAR(tries[0], 2.02, 0.05);
    // A failure is seen a frame after its request; the retry follows 4 s after it.
    for (size_t i = 1; i < tries.size(); ++i) EXPECT_NEAR(tries[i] - tries[i - 1], 4.02, 0.05) << i;
    EXPECT_FALSE(Shown(*slots[0]));
    EXPECT_EQ(slots[0]->TryAgainCount, 10);
}

TEST_F(Promotions, AFailedRandomFetchRestoresTheFourSavedPicksAsTheWholePool) {
    // A first run shows four of the five US entries and saves them.
    rt::Prefs::SetString(*engine, "CountryPromo", "USA");
    MainRemoteManager& first = StartGame();
    RunTo(8);
    // The returned slots are not needed. What matters is that they show their pictures, since that
    // is what saves the picks for the later runs.
    AddSlots();
    RunTo(14);
    std::vector<std::string> savedImages, savedUrls;
    for (int i = 0; i < 4; ++i) {
        // PickOf gives a slot's index into the lists. The texts are copied out now, because the
        // next StartGame replaces the manager they belong to.
        savedImages.push_back(first.Randomimage[size_t(first.PickOf(i))]);
        savedUrls.push_back(first.Randomurl[size_t(first.PickOf(i))]);
    }

    // Later runs cannot reach the random document. Leftover entries in the lists
    // must not stay where the picks point.
    struct Case {
        size_t leftover;
        bool restored;  // exactly four entries held already: nothing changes
    };
    // (Five or more would be a pool of their own: the slots show and save them.)
    const Case cases[] = {{0, true}, {2, true}, {4, false}};
    const int deadPort = DeadPort();
    // The store is deliberately not cleared between these runs, as it holds the picks being
    // restored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftover);
        MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
            // Only the random document is out of reach. The settings still arrive and keep random
            // mode switched on.
            m.RandomPromojsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/promo/random.json";
            for (size_t i = 0; i < c.leftover; ++i) {
                m.Randomimage.push_back(server->Url("/pictures/tr-one.png"));
                m.Randomurl.push_back("stale");
            }
        });
        EXPECT_TRUE(m.RandomPromoSaved);
        const Slots slots = AddSlots();
        RunTo(7);
        EXPECT_FALSE(m.RandomPromoSettigsLoaded);
        if (!c.restored) {
            EXPECT_EQ(m.Randomurl, std::vector<std::string>(4, "stale"));
            continue;
        }
        EXPECT_EQ(m.Randomimage, savedImages);
        EXPECT_EQ(m.Randomurl, savedUrls);
        // The restored list has one entry per slot in slot order, so the picks are simply 0 to 3.
        EXPECT_EQ((std::array<int, 4>{m.promoOne, m.promoTwo, m.promoThree, m.promoFour}),
                  (std::array<int, 4>{0, 1, 2, 3}));
        // The slots had decided before the failure; they show the restored picks.
        RunTo(8);
        for (size_t i = 0; i < 4; ++i) ExpectShows(*slots[i], FileOf(savedImages[i]));
        EXPECT_FALSE(Shown(*slots[4]));
        // A second failure keeps the four (and does not grow the lists).
        m.StartRoutine(m.RandomPromo());
        RunTo(9);
        EXPECT_EQ(m.Randomimage, savedImages);
    }
}

TEST_F(Promotions, ASecondRandomFetchDrawsFromTheNewPoolAndShownSlotsKeepTheirPictures) {
    rt::Prefs::SetString(*engine, "CountryPromo", "USA");
    MainRemoteManager& m = StartGame();
    RunTo(8);
    const Slots slots = AddSlots();
    RunTo(14);
    std::array<std::shared_ptr<const rt::Picture>, 4> shown;
    // Holding the shared pointers lets the later comparison be by identity. It is the same picture
    // object that must remain, not one with equal pixels loaded again.
    for (size_t i = 0; i < 4; ++i) shown[i] = slots[i]->icon->overridePicture();
    const std::string linkOne = slots[0]->link();

    // The US pool is exchanged for the OTHER one, so the entries read after the second fetch can
    // be told from the first ones.
    EditDocument("promo/random.json", [](rt::Json& d) { d["MRMRNDMUS"] = d["MRMRNDMOTHER"]; });
    const rt::Json pool = ReadJsonFile(rootDir / "promo/random.json")["MRMRNDMUS"];
    m.StartRoutine(m.RandomPromo());
    // Time for the reply and for the draw 1 s after it.
    RunTo(Now() + 1.6);
    ASSERT_EQ(m.Randomimage.size(), pool.size());
    // Comparing the size and then each entry shows that the new pool replaced the old one and was
    // not appended to it.
    for (size_t i = 0; i < pool.size(); ++i) EXPECT_EQ(m.Randomimage[i], Served(pool[i]["image"]));
    EXPECT_EQ(m.finishedNumbers.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_LT(m.PickOf(i), int(pool.size()));
    RunTo(Now() + 10);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(slots[i]->icon->overridePicture(), shown[i]) << kSlotNames[i];
    EXPECT_EQ(slots[0]->link(), linkOne);

    // A pick outside the pool (set at design time, say) shows nothing (and
    // retries) instead of reading past the list.
    m.promoOne = 7;
    // Calling this directly skips the delay a slot waits when the garage opens, so 0.1 s is enough
    // to see the outcome.
    slots[0]->StartCallRequest();
    RunTo(Now() + 0.1);
    EXPECT_FALSE(Shown(*slots[0]));
    EXPECT_EQ(slots[0]->link(), "");
    // 5 is where the countdown to the next try begins, so the slot is waiting to retry and has not
    // given up.
    EXPECT_EQ(slots[0]->CountDownforTryAgainShowPromo, 5);
}

TEST_F(Promotions, OnlyWebLinksReachTheLinkHandler) {
    struct Case {
        std::string link;
        bool opens;
    };
    // Only http and https open, whatever follows the colon. The scheme alone is not enough, as the
    // row with a blank in the host shows, and the last row has no scheme at all and would read as
    // an option on a command line.
    const Case cases[] = {
        {"http://127.0.0.1/links/other-one", true},
        {"https://example.com/game?id=7", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/x", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"http://exa mple.com/", false},
        {"--help", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        MainRemoteManager& m = StartGame([&](MainRemoteManager& m) {
            // The settings request fails, so the link under test stays as set here and is not
            // replaced by one from a document.
            m.jsonUrl = server->Url("/missing.json");
            m.AdsOneAvctive = true;
            m.AdsOneImage = server->Url("/pictures/other-one.png");
            m.AdsOneURL = c.link;
        });
        (void)m;
        const Slots slots = AddSlots();
        RunTo(2.5);
        // The capture begins after the pictures have loaded, so the check for an empty log covers
        // the call to OpenURL alone.
        rt::LogCapture log;
        slots[1]->OpenURL();  // a slot without a link opens nothing
        EXPECT_TRUE(log.Lines().empty());
        // A tap on the shown picture: the template binds its button to OpenURL.
        ASSERT_TRUE(Shown(*slots[0]));
        // The press goes through the button and not straight to OpenURL, so a broken binding in
        // the template would fail here.
        EXPECT_TRUE(slots[0]->iconObject->GetComponent<rt::Button>()->Press());
        EXPECT_EQ(log.Contains("Opening link: " + c.link), c.opens);
        EXPECT_EQ(log.Contains("does not open"), !c.opens);
    }
}

// A server of pictures that are not what they claim, written on a bare socket
// from fixed buffers, so that what it sends costs this process no memory of its
// own and the peak measured is the game's.
class HostileServer {
public:
    // The head is sent as written and nothing compares it with the body, so a reply may announce
    // whatever it likes. A repeat of 0 still sends the body once.
    struct Reply {
        std::string head;  // status line and headers
        std::string body;  // sent once, or...
        size_t repeat = 0;  // ...this many times (a long body from a short buffer)
        bool chunked = false;
    };
    explicit HostileServer(std::map<std::string, Reply> replies) : routes(std::move(replies)) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The zeroed address leaves the port at 0, which lets the system choose a free one, and
        // getsockname then reads it back. If any of these steps fails, port stays 0 and the
        // fixture's SetUp stops the test.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener, 16) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    // The order matters. The thread sees the stop flag after its poll of at most 50 ms and is
    // joined, and only then is the socket closed. Closing it first would leave the thread polling
    // a descriptor number that could already belong to something else.
    ~HostileServer() {
        stop = true;
        thread.join();
        ::close(listener);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int Requests(const std::string& path) {
        // The server thread writes the counts while the test reads them, hence the lock. A path
        // that was never asked for reads as 0.
        std::lock_guard lock(mutex);
        return counts[path];
    }
    int port = 0;

private:
    // One thread answers one connection at a time. The poll has a time limit so that the loop
    // comes back to the stop flag even when nobody connects.
    void Serve() {
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            char request[2048];
            const ssize_t n = ::recv(client, request, sizeof request - 1, 0);
            const std::string_view line(request, size_t(std::max<ssize_t>(n, 0)));
            // Takes the path from between the first two blanks: for "GET /huge.png HTTP/1.1" from
            // is 4 and to is 13, which gives "/huge.png". An empty read finds no blank, from wraps
            // round to 0, and the path is empty and matches no route.
            const size_t from = line.find(' ') + 1, to = line.find(' ', from);
            const std::string path(line.substr(from, to - from));
            {
                std::lock_guard lock(mutex);
                // Counted before the reply is sent, so a request whose answer the game has seen is
                // already in the count. Paths without a route are counted too, and then the
                // connection closes with no answer.
                ++counts[path];
            }
            if (auto it = routes.find(path); it != routes.end()) Send(client, it->second);
            ::close(client);
        }
    }
    static bool Write(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            // send may take only part of the bytes, so the loop goes on with the rest. The game
            // drops the connection on long replies, and without MSG_NOSIGNAL writing to it would
            // raise SIGPIPE and end the whole test process.
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;  // the game hung up
            bytes.remove_prefix(size_t(n));
        }
        return true;
    }
    static void Send(int fd, const Reply& r) {
        if (!Write(fd, r.head)) return;
        char size[32];
        // In chunked coding the length of each piece goes before it in hexadecimal: a body of
        // 65536 bytes gives "10000" and a line break. Each piece ends with another line break, and
        // a piece of length 0 closes the reply.
        const int sizeLength = std::snprintf(size, sizeof size, "%zx\r\n", r.body.size());
        for (size_t i = 0; i < std::max<size_t>(r.repeat, 1); ++i) {
            if (r.chunked && !Write(fd, std::string_view(size, size_t(sizeLength)))) return;
            if (!Write(fd, r.body)) return;
            if (r.chunked && !Write(fd, "\r\n")) return;
        }
        if (r.chunked) Write(fd, "0\r\n\r\n");
    }

    // Filled before the thread starts and not changed afterwards, so it is read without the lock.
    std::map<std::string, Reply> routes;
    int listener = -1;
    std::atomic<bool> stop{false};
    // It stands before the mutex and the counts but is only started in the constructor's body,
    // when all members exist.
    std::thread thread;
    std::mutex mutex;
    std::map<std::string, int> counts;
};

class HostilePictures : public Promotions {
protected:
    // The length matches the body, but the type says PNG whatever the body is. The SVG and GIF
    // cases depend on that mismatch.
    static HostileServer::Reply Png(std::string body) {
        return {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n",
                std::move(body)};
    }
    void SetUp() override {
        // The base class goes first, because rootDir, from which the real picture is read, comes
        // from there.
        Promotions::SetUp();
        std::ifstream in(rootDir / "pictures/other-one.png", std::ios::binary);
        const std::string png{std::istreambuf_iterator<char>(in), {}};
        std::string huge = png;  // a real picture whose header claims 60000 x 60000
        // A PNG keeps its width in bytes 16 to 19 and its height in bytes 20 to 23, high byte
        // first, and 0xEA60 is 60000. At four bytes per pixel that would take about 14 GB. The
        // explicit length of 4 is needed because the text begins with zero bytes.
        for (size_t at : {16u, 20u}) huge.replace(at, 4, std::string("\0\0\xea\x60", 4));
        const std::string block(64 << 10, 'x');
        // 50 MiB divided by the block of 64 KiB makes 800 repeats, so the long replies need only
        // one small buffer in this process.
        constexpr size_t k50MiB = 50u << 20;
        HostileServer::Reply announced{"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                           std::to_string(k50MiB) + "\r\nConnection: close\r\n\r\n",
                                       block, k50MiB / block.size()};
        HostileServer::Reply chunked{"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n"
                                     "Connection: close\r\n\r\n",
                                     block, k50MiB / block.size(), true};
        // The GIF is given its length of 43 because zero bytes inside it would otherwise cut it
        // short. The two long replies differ only in how they state their size: one announces it
        // in the head, the other never does.
        hostile.emplace(std::map<std::string, HostileServer::Reply>{
            {"/fine.png", Png(png)},
            {"/huge.png", Png(huge)},
            {"/svg.png", Png(R"(<svg xmlns="http://www.w3.org/2000/svg" width="99999" height="99999"><rect/></svg>)")},
            {"/gif.png", Png(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00"
                                         "\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                                         43))},
            {"/truncated.png", Png(png.substr(0, png.size() / 2))},
            {"/50mib.png", announced},
            {"/50mib-chunked.png", chunked},
        });
        ASSERT_GT(hostile->port, 0);
    }
    void TearDown() override {
        hostile.reset();
        Promotions::TearDown();
    }
    // The process's peak resident memory in KiB.
    static long PeakKiB() {
        // Linux reports the peak in this line as a number followed by "kB". The number begins
        // after the 6 characters of the label, and stol skips the blanks before it and stops at
        // the unit. The peak never falls, so callers compare its growth.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
        return 0;
    }
    // One start with slot One on `path`: whether it was shown, and the requests
    // for it by the time a retry is due.
    std::pair<bool, int> ShowOnce(const std::string& path) {
        const int before = hostile->Requests(path);
        const int deadPort = DeadPort();
        StartGame([&](MainRemoteManager& m) {
            m.jsonUrl = "http://127.0.0.1:" + std::to_string(deadPort) + "/settings.json";
            m.AdsOneAvctive = true;
            m.AdsOneImage = hostile->Url(path);
        });
        const Slots slots = AddSlots();
        // A first try at about 2.02 s that fails leads to a second at about 6.04 s, and a third
        // would come near 10 s. A failing picture therefore makes two requests by now and a good
        // one makes one.
        RunTo(6.6);  // tried at 2 s, retried 4 s after the failure
        const bool shown = Shown(*slots[0]);
        // The slots belong to the engine, so what is needed from them is read first. Dropping the
        // engine frees its pictures before the next run is measured.
        engine.reset();
        return {shown, hostile->Requests(path) - before};
    }

    std::optional<HostileServer> hostile;
};

TEST_F(HostilePictures, EachHidesTheSlotAndRetriesWithinAFewMegabytes) {
    // A normal run: what a start with a picture costs anyway, once the first
    // start has warmed everything up. (The sanitizer's quarantine keeps freed
    // memory, so every run adds what it allocates to the peak.)
    ShowOnce("/fine.png");
    long before = PeakKiB();
    const auto fine = ShowOnce("/fine.png");
    EXPECT_TRUE(fine.first);
    EXPECT_EQ(fine.second, 1);
    // This is the growth of a run with a good picture and is subtracted below, so the limit
    // applies to what a bad picture adds.
    const long normal = PeakKiB() - before;
    for (const char* path : {"/huge.png", "/svg.png", "/gif.png", "/truncated.png", "/50mib.png", "/50mib-chunked.png"}) {
        SCOPED_TRACE(path);
        rt::LogCapture log;
        before = PeakKiB();
        const auto [shown, requests] = ShowOnce(path);
        EXPECT_FALSE(shown);
        EXPECT_EQ(requests, 2) << "tried, then retried";
        EXPECT_TRUE(log.Contains("DataProcessingError")) << "counted as a failed download";
        // Two downloads, each cut off at the picture cap, against 50 MiB sent.
        const long grown = PeakKiB() - before;
        // The limit is 8 MiB for two downloads of up to 50 MiB each. Holding even one of them
        // whole would go far beyond it.
        EXPECT_LT(grown - normal, 8 * 1024) << "peak grew by " << grown << " KiB, a normal run by " << normal;
    }
}

// A first visit with no reply at all: the garage's own tiles are read from the
// assets folder, so every slot shows a finished picture and no picture is asked of
// the network.
TEST_F(Promotions, TheGaragesOwnTilesShowOnAFirstVisitWithNoNetwork) {
    OpenMenuWithNoDocuments();
    Slots slots{};
    // The menu scene brings its own slots, so they are looked up by type here and not made from
    // the template.
    for (PromoAdsController* c : engine->FindObjectsOfType<PromoAdsController>()) slots[size_t(c->selectPromo)] = c;
    for (PromoAdsController* c : slots) ASSERT_NE(c, nullptr);
    // Past the longest delay, 3.5 s for slot Four.
    RunTo(4);
    constexpr std::array<const char*, 5> kFiles{"house-one", "house-two", "house-three", "house-four", "house-banner"};
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(kFiles[i]);
        ASSERT_TRUE(Shown(*slots[i]));
        const auto shown = slots[i]->icon->overridePicture();
        ASSERT_TRUE(shown);
        std::ifstream in(std::filesystem::path(DEADAXLE_ASSETS_DIR) / "promo" / (std::string(kFiles[i]) + ".png"),
                         std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        const auto expected =
            rt::DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
        ASSERT_TRUE(expected) << error;
        EXPECT_TRUE(shown->pixels == expected->pixels);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(slots[i]->link().rfind("https://", 0), 0u) << slots[i]->link();
    }
    for (const char* slot : {"one", "two", "three", "four", "banner"})
        EXPECT_EQ(server->RequestCount(std::string("/pictures/house-") + slot + ".png"), 0) << slot;
}

// A bundled address reads only a plain file name under assets/promo, whoever wrote
// it: anything else hides the slot, with a line in the log.
TEST_F(Promotions, ABundledAddressReadsNothingButTheGamesOwnTiles) {
    // The rows try a parent folder near and far, an empty name, a subfolder, a name that begins
    // with a dot, a plain name with no file behind it, and dots written in percent form.
    const char* refused[] = {"asset:promo/../project.json", "asset:promo/../../etc/passwd", "asset:promo/",
                             "asset:promo/sub/house-one.png", "asset:promo/.hidden.png", "asset:promo/missing.png",
                             "asset:promo/%2e%2e/project.json"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        rt::LogCapture log;
        StartGame([&](MainRemoteManager& m) {
            m.jsonUrl = server->Url("/missing.json");
            m.AdsOneAvctive = true;
            m.AdsOneImage = address;
        });
        const Slots slots = AddSlots();
        // Slot One decides at 2 s, so at 3 s its refusal is settled.
        RunTo(3);
        EXPECT_FALSE(Shown(*slots[0]));
        EXPECT_FALSE(slots[0]->icon->overridePicture());
        EXPECT_TRUE(log.Contains("Promotions: slot One")) << "the refusal is logged";
    }
}

TEST_F(Promotions, TheSlotsStayInTheLeftStripOrTheLowRowAtEveryScreenShape) {
    rt::UiSystem* ui = OpenMenuWithNoDocuments();
    Frame();
    // The lambda is called on the spot so that the finished array can be const.
    const Slots slots = [&] {
        Slots s{};
        for (PromoAdsController* c : engine->FindObjectsOfType<PromoAdsController>()) s[size_t(c->selectPromo)] = c;
        return s;
    }();
    for (PromoAdsController* s : slots) ASSERT_NE(s, nullptr) << "the main menu holds every slot";
    // The list mixes wide, narrow and very small screens. The square 800 x 800 counts as
    // landscape, because portrait needs a height greater than the width.
    const rt::Vec2 shapes[] = {{1280, 720}, {1920, 1080}, {2560, 1080}, {2400, 1080}, {1024, 768}, {800, 800},
                               {720, 1280}, {1080, 2340}, {768, 1024}, {640, 360}, {480, 854}};
    for (const rt::Vec2 shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.x << " x " << shape.y);
        ui->SetScreenSize(shape);
        // Setting the size does not turn the device, so the orientation is set along with it. The
        // checks below choose the expected layout by the same comparison.
        engine->application().orientation =
            shape.y > shape.x ? rt::ScreenOrientation::Portrait : rt::ScreenOrientation::LandscapeLeft;
        std::vector<rt::ui::Rect> promo;
        for (PromoAdsController* s : slots) {
            const auto r = ui->ScreenRect(s->gameObject());
            ASSERT_TRUE(r);
            EXPECT_GE(r->min.x, 0);
            EXPECT_GE(r->min.y, 0);
            EXPECT_LE(r->max.y, shape.y);
            EXPECT_LE(r->max.x, shape.x);
            if (shape.y > shape.x) {
                // The vertical axis runs downwards: at 720 x 1280 the top edge of a slot has to be
                // at 768 or lower down the screen.
                EXPECT_GE(r->min.y, 0.6f * shape.y) << "in portrait, a row below the vehicle";
            } else {
                // The strip is 176 canvas units wide and grows with the scale factor, so at a
                // factor of 1.5 the limit is 264 pixels. The half pixel allows for rounding.
                EXPECT_LE(r->max.x, 176 * ui->ScaleFactorOf(*s->GetComponentInParent<rt::Canvas>()) + 0.5f)
                    << "inside the left strip";
            }
            promo.push_back(*r);
        }
        // The comparisons are strict, so slots that merely touch along an edge do not count as
        // overlapping.
        auto overlap = [](const rt::ui::Rect& a, const rt::ui::Rect& b) {
            return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
        };
        // Starting j after i compares each pair once, which makes ten pairs for the five slots.
        for (size_t i = 0; i < promo.size(); ++i)
            for (size_t j = i + 1; j < promo.size(); ++j) EXPECT_FALSE(overlap(promo[i], promo[j])) << i << " " << j;
        // The garage's controls stay clear of the slots: tested with the garage.
    }
}

// A slot that shows nothing (switched off, or its picture missing) leaves no hole:
// the slots after it move up, in landscape's column and in portrait's row.
TEST_F(Promotions, TheStripClosesUpAroundASlotThatShowsNothing) {
    rt::UiSystem* ui = OpenMenuWithNoDocuments();
    Slots slots{};
    for (PromoAdsController* c : engine->FindObjectsOfType<PromoAdsController>()) slots[size_t(c->selectPromo)] = c;
    // Switching only the icon is how a slot shows nothing. The slot's own object stays active, so
    // its rectangle can still be asked for.
    auto icon = [&](SelectPromo s) -> rt::GameObject& { return *slots[size_t(s)]->iconObject; };
    for (const rt::Vec2 shape : {rt::Vec2(1280, 720), rt::Vec2(720, 1280)}) {
        SCOPED_TRACE(testing::Message() << shape.x << " x " << shape.y);
        ui->SetScreenSize(shape);
        engine->application().orientation =
            shape.y > shape.x ? rt::ScreenOrientation::Portrait : rt::ScreenOrientation::LandscapeLeft;
        auto rectOf = [&](SelectPromo s) { return *ui->ScreenRect(slots[size_t(s)]->gameObject()); };
        // The icons are switched on by hand, so the layout does not depend on delays or pictures,
        // and both screen shapes start with the same four shown.
        for (SelectPromo s : {SelectPromo::One, SelectPromo::Two, SelectPromo::Three, SelectPromo::Four})
            icon(s).SetActive(true);
        Frame();
        // These are copies taken with all four shown and serve as the reference for the places
        // below. After Two is hidden the order is One, Three, Four, Two.
        const rt::ui::Rect second = rectOf(SelectPromo::Two), third = rectOf(SelectPromo::Three),
                           fourth = rectOf(SelectPromo::Four);
        icon(SelectPromo::Two).SetActive(false);
        // The layout follows a change of the icons in the next frame, so a frame has to run
        // between each switch and the rectangles read after it.
        Frame();
        EXPECT_EQ(rectOf(SelectPromo::Three).min, second.min) << "the third slot takes the second's place";
        EXPECT_EQ(rectOf(SelectPromo::Four).min, third.min);
        EXPECT_EQ(rectOf(SelectPromo::Two).min, fourth.min) << "the empty slot goes to the end";
        icon(SelectPromo::Two).SetActive(true);
        Frame();
        EXPECT_EQ(rectOf(SelectPromo::Two).min, second.min) << "and back once it shows again";
    }
}

}  // namespace
