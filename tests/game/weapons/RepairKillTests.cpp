// A repair that is paid is kept: a process repairing a weapon is killed at random
// moments, and after every kill the coins and the stored wear still agree.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "game/session/QX_API.h"
#include "game/weapons/QX_WeaponData.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/services/PrefsStore.h"

namespace game::test {
namespace {

constexpr int kCoins = 5000;
constexpr float kWear = 50;  // of 100 on a kind priced 1000: a repair costs 500
const std::string kKey = "Vehicle_Scout_Spikes";

// What a garage does: repair the kind, then later store the loadout's wear.
[[noreturn]] void RepairAndExit(rt::Engine& engine) {
    QX_WeaponData kind;
    kind.ownershipKey = kKey;
    kind.weaponDamaged = rt::Prefs::GetFloat(engine, kind.damageKey());
    kind.Repair(engine);
    rt::Prefs::SetFloat(engine, kind.damageKey(), kind.weaponDamaged);
    _exit(0);
}

// Forks a repairing child and kills it `delay` later unless it has ended by
// then; true when it was killed.
bool RunChild(rt::Engine& engine, std::chrono::microseconds delay) {
    rt::Prefs::Close(engine);  // the child opens the store on its own
    const pid_t child = fork();
    if (child == 0) RepairAndExit(engine);
    const auto deadline = std::chrono::steady_clock::now() + delay;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

TEST(RepairKill, CoinsAndStoredWearAlwaysChangeTogether) {
    const auto dir = std::filesystem::temp_directory_path() / ("deadaxle-repair-kill-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // The store of an engine on `dir`; the children inherit it and open the file anew.
    std::optional<rt::Engine> engine(std::in_place, rt::EngineConfig{.application = {.dataPath = dir}});
    auto reset = [&] {
        rt::Prefs::SetInt(*engine, "Currency", kCoins);
        rt::Prefs::SetFloat(*engine, kKey + "_Damage", kWear);
    };
    // How long one whole repair takes here, to spread the kills over it.
    reset();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_FALSE(RunChild(*engine, std::chrono::seconds(3))) << "an unhurried repair finishes";
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_EQ(rt::Prefs::GetInt(*engine, "Currency"), kCoins - 500);
    ASSERT_EQ(rt::Prefs::GetFloat(*engine, kKey + "_Damage"), 0);

    std::mt19937 rng(1234);
    std::uniform_int_distribution<long long> at(0, whole.count());
    int killed = 0, paid = 0;
    for (int round = 0; round < 100; ++round) {
        reset();
        killed += RunChild(*engine, std::chrono::microseconds(at(rng))) ? 1 : 0;
        const int coins = rt::Prefs::GetInt(*engine, "Currency");
        const float wear = rt::Prefs::GetFloat(*engine, kKey + "_Damage");
        const bool neither = coins == kCoins && wear == kWear;
        const bool both = coins == kCoins - 500 && wear == 0;
        ASSERT_TRUE(neither || both) << "round " << round << ": coins " << coins << ", wear " << wear;
        paid += both ? 1 : 0;
    }
    std::cout << "killed " << killed << " of 100 children, " << paid << " repairs kept\n";
    EXPECT_GT(killed, 0) << "some kills must land before the repair is done";
    engine.reset();  // its store with it
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game::test
