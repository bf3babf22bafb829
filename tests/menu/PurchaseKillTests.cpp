// A purchase is all or nothing: a child process buys over and over and is killed
// with SIGKILL at a random moment; afterwards the store holds either the coins and
// no ownership, or the ownership and no coins, never the coins gone and nothing
// owned.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/weapons/QX_Weapons.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/menu/GarageTest.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace menu::test {
namespace {

// Launch sets these two variables for the child, which reads from them the folder of its store and
// what it should buy.
constexpr const char* kDirVariable = "DEADAXLE_PURCHASE_DIR";
constexpr const char* kKindVariable = "DEADAXLE_PURCHASE_KIND";

// The two store entries that a purchase has to change together, and the price that links them.
struct Purchase {
    std::string coinsKey = "Currency";
    std::string ownedKey;
    int price = 0;
};

// A weapon purchase buys the free vehicle's first weapon kind.
const QX_WeaponData& FirstWeapon() {
    return QX_PlayerVehicles::Instance()->playerVehicles.at(0).vehicle->GetComponent<QX_Weapons>()->weapons.at(0);
}

// Parent and child both work out the keys and the price here, so the parent checks exactly what
// the child writes. Any kind other than "weapon" means vehicle 1.
Purchase PurchaseOf(const std::string& kind) {
    auto& vehicles = QX_PlayerVehicles::Instance()->playerVehicles;
    if (kind == "weapon")
        return {"Currency", vehicles.at(0).vehicle->gameObject().name + "_" + FirstWeapon().weaponName,
                FirstWeapon().weaponPrice};
    return {"Currency", QX_MainMenuManager::VehicleOwnedKey(1), vehicles.at(1).price};
}

// Before a purchase: the price in coins, nothing owned.
void Reset(rt::PrefsStore& store, const Purchase& p) {
    // The kill can land in the reset too. Without one transaction the coins could be back while
    // the ownership was still stored, a mix the parent's check rejects.
    rt::PrefsTransaction reset(store);
    store.SetInt(p.coinsKey, p.price);
    store.DeleteKey(p.ownedKey);
    reset.Commit();
}

using PurchaseChild = GarageTest;

// Run only by the test below, as the child it kills.
TEST_F(PurchaseChild, DISABLED_BuysUntilKilled) {
    const char* dir = std::getenv(kDirVariable);
    const std::string kind = std::getenv(kKindVariable) ? std::getenv(kKindVariable) : "vehicle";
    ASSERT_NE(dir, nullptr);
    engine->application().dataPath = dir;  // the store the parent reads
    std::filesystem::remove_all(dataDir);  // killed, the fixture cannot clear its own folder
    QX_MainMenuManager& g = OpenGarage();
    const Purchase p = PurchaseOf(kind);
    if (kind == "vehicle") g.SelectNext();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        Reset(rt::Prefs::Store(*engine), p);
        if (kind == "vehicle") g.BuyVehicle();
        else g.BuyWeapon(FirstWeapon().weaponName);
    }
}

class PurchaseKill : public GarageTest {
protected:
    struct Child {
        pid_t pid = -1;
        FILE* out = nullptr;
        std::filesystem::path dir;
        std::string kind;
    };
    Child Launch(const std::filesystem::path& dir, const std::string& kind) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        // The child runs this same test program again, with a filter that picks only the buying
        // loop.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            setenv(kDirVariable, dir.c_str(), 1);
            setenv(kKindVariable, kind.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
                  "--gtest_filter=PurchaseChild.DISABLED_BuysUntilKilled", static_cast<char*>(nullptr));
            // Reached only if execl fails. The pipe then closes without a "ready" line, and
            // WaitReady returns false.
            _exit(127);
        }
        // The parent gives up its write end; while it held one, reading from a child that died
        // early would never reach the end of the output.
        close(fds[1]);
        return {pid, fdopen(fds[0], "r"), dir, kind};
    }
    static bool WaitReady(Child& c) {
        char line[256];
        // Lines the test framework prints before "ready" are skipped.
        while (std::fgets(line, sizeof line, c.out))
            if (std::string(line).starts_with("ready")) return true;
        return false;
    }
};

TEST_F(PurchaseKill, CoinsAndOwnershipAlwaysAgree) {
    constexpr int kRounds = 200;
    constexpr int kParallel = 4;
    rt::test::TempFolder root;
    // The fixed seed repeats the delays, but where a kill lands still depends on how fast the
    // child runs.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> killAfterMicros(0, 80000);
    int bought = 0, notBought = 0;
    for (int round = 0; round < kRounds; round += kParallel) {
        std::vector<Child> children;
        for (int i = 0; i < kParallel; ++i) {
            // The kinds alternate and swap places in each batch: vehicle, weapon, vehicle, weapon
            // in the first, weapon first in the second.
            const std::string kind = (round / kParallel + i) % 2 ? "weapon" : "vehicle";
            const auto dir = root.path() / ("round-" + std::to_string(round + i));
            std::filesystem::create_directories(dir);
            {
                // The inner block closes this store before the child opens the same folder.
                rt::PrefsStore store(dir);
                Reset(store, PurchaseOf(kind));
            }
            children.push_back(Launch(dir, kind));
        }
        for (Child& c : children) ASSERT_TRUE(WaitReady(c)) << "the child did not start";
        for (Child& c : children) {
            // The sleeps add up over the batch: each is at most 80000 / 4 = 20000 microseconds, so
            // the fourth kill comes after at most about 80 milliseconds of sleep.
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros(rng) / kParallel));
            kill(c.pid, SIGKILL);
        }
        for (Child& c : children) {
            int status = 0;
            // The store is opened only after the child has ended, so nothing writes to it during
            // the check.
            waitpid(c.pid, &status, 0);
            std::fclose(c.out);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
            rt::PrefsStore store(c.dir);
            const Purchase p = PurchaseOf(c.kind);
            // A missing balance reads as -1 and matches neither accepted state. At a price of
            // 1500, 1500 coins unowned or 0 coins owned pass, while 0 coins unowned fails.
            const int coins = store.GetInt(p.coinsKey, -1);
            const bool owned = store.HasKey(p.ownedKey);
            EXPECT_TRUE((coins == p.price && !owned) || (coins == 0 && owned))
                << c.kind << " purchase killed with " << coins << " coins, owned " << owned << " in " << c.dir;
            (owned ? bought : notBought)++;
        }
    }
    // The kills landed on both sides of the purchases, so both outcomes were checked.
    EXPECT_GT(bought, 0);
    EXPECT_GT(notBought, 0);
}

}  // namespace
}  // namespace menu::test
