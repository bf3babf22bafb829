/*
 * Builds a wave when the session signals its start, then keeps the books on it until it is
 * cleared. Spawning draws positions, creates the copies and counts them by name; after that the
 * manager is passive and changes only when EnemyKiled is called for a dead zombie. The totals and
 * the tally are public state that other code can read at any time, and two static events announce
 * the spawn and each kill.
 */
#include "game/enemies/QX_WaveManager.h"

#include "platform/runtime/core/SingleInstance.h"

#include <algorithm>

#include "game/enemies/QX_Enemy.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/physics/BoxCollider.h"

rt::Event<QX_Enemy*> QX_WaveManager::OnEnemySpawned;
rt::Event<QX_Enemy*> QX_WaveManager::OnEnemyKilled;

RT_REFLECT(QX_EnemyData) {
    t.Field("enemyName", &QX_EnemyData::enemyName);
    t.Field("enemyAmount", &QX_EnemyData::enemyAmount);
}

RT_REFLECT(QX_WaveManager) {
    t.Field("spawnableAreas", &QX_WaveManager::spawnableAreas);
    t.Field("score", &QX_WaveManager::score);
    t.Field("killedEnemies", &QX_WaveManager::killedEnemies);
    t.Field("totalEnemies", &QX_WaveManager::totalEnemies);
}

QX_WaveManager* QX_WaveManager::Instance(rt::Engine& engine) { return rt::CachedInstance<QX_WaveManager>(engine); }

int QX_WaveManager::currentWave() const { return QX_API::GetLatestWave(); }

void QX_WaveManager::OnEnable() { QX_GamePlayManager::OnGameStarted.Subscribe(this, &QX_WaveManager::Spawn); }

void QX_WaveManager::OnDisable() { QX_GamePlayManager::OnGameStarted.Unsubscribe(this, &QX_WaveManager::Spawn); }

void QX_WaveManager::Spawn() {
    // The wave number counts from 0, which is why the log message below adds 1. A number past the
    // end of the list throws here, before anything is spawned.
    const QX_Waves::Wave& wave = QX_Waves::Instance()->wave.at(size_t(currentWave()));
    std::vector<std::string> names;
    std::vector<QX_Enemy*> spawned;
    // True for an empty list as well as for one that holds only unset references.
    const bool noAreas = std::none_of(spawnableAreas.begin(), spawnableAreas.end(), [](auto& a) { return bool(a); });
    const bool hasEnemies = std::any_of(wave.waveUnit.begin(), wave.waveUnit.end(), [](auto& u) { return u.amount > 0; });
    if (noAreas && hasEnemies)
        rt::log::Error("Wave {} has enemies but the scene has no spawn area; spawning them at the wave manager",
                       currentWave() + 1);
    for (const QX_WaveUnit& unit : wave.waveUnit) {
        // Noted even when the amount is 0, so such a unit still gets a line in the tally.
        names.push_back(unit.name);
        for (int i = 0; i < unit.amount; ++i) {
            const rt::Vec3 position = noAreas ? transform().position() : GetRandomPosition();
            rt::GameObject* copy = Instantiate(*unit.enemy, position, rt::math::Euler(0, 180, 0));
            spawned.push_back(copy->GetComponent<QX_Enemy>());
            ++totalEnemies;
        }
    }
    // Switched off only now, after the last position has been drawn from their bounds.
    for (auto& area : spawnableAreas)
        if (area) area->gameObject().SetActive(false);
    // Two units of the same name, say 3 and 2 zombies, must share one record of 5; without this
    // there would be two records of 5 each.
    names = RemoveDuplicates(names);
    data.clear();
    for (const std::string& name : names) {
        QX_EnemyData record;
        record.enemyName = name;
        record.enemyAmount = int(std::count_if(spawned.begin(), spawned.end(),
                                               [&](QX_Enemy* e) { return e && e->enemyName == name; }));
        data.push_back(record);
    }
    // Raised once per wave, not per zombie, and after the tally is filled so that listeners can
    // read it.
    if (!spawned.empty()) OnEnemySpawned.Raise(spawned.front());
}

// Needs at least one area that is set; Spawn checks this before calling. Every area is equally
// likely whatever its size, and the height is always 0.
rt::Vec3 QX_WaveManager::GetRandomPosition() {
    // Only areas that are set can be drawn from.
    std::vector<rt::BoxCollider*> areas;
    for (auto& a : spawnableAreas)
        if (a) areas.push_back(a.Get());
    const int index = engine().random().Range(0, int(areas.size()));
    const rt::Bounds bounds = areas[size_t(index)]->bounds();
    const float x = engine().random().Range(bounds.min().x, bounds.max().x);
    const float z = engine().random().Range(bounds.min().z, bounds.max().z);
    return {x, 0, z};
}

std::vector<std::string> QX_WaveManager::RemoveDuplicates(const std::vector<std::string>& listPoints) {
    std::vector<std::string> out;
    for (const std::string& s : listPoints)
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

void QX_WaveManager::EnemyKiled(QX_Enemy* killedEnemy) {
    ++killedEnemies;
    score += killedEnemy->points;
    for (QX_EnemyData& d : data)
        if (d.enemyName == killedEnemy->enemyName) --d.enemyAmount;
    // Comes after the counters, so listeners see this kill already included.
    OnEnemyKilled.Raise(killedEnemy);
    QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine());
    if (session) session->CountKill();
    if (killedEnemies >= totalEnemies) session->FinishGame(true);
}
