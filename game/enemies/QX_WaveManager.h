// Spawns every zombie of the current wave when the game starts, at random points
// inside the scene's spawn areas, tallies them by name and counts kills; the last
// kill finishes the session with success. One per wave scene.
#pragma once

#include <string>
#include <vector>

#include "game/enemies/QX_EnemyData.h"
#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Event.h"

class QX_Enemy;
namespace rt {
class BoxCollider;
}

class QX_WaveManager : public rt::Behaviour {
    RT_TYPE(QX_WaveManager, rt::Behaviour)
public:
    static QX_WaveManager* Instance(rt::Engine& engine);
    static rt::Event<QX_Enemy*> OnEnemySpawned;
    static rt::Event<QX_Enemy*> OnEnemyKilled;

    std::vector<rt::Ref<rt::BoxCollider>> spawnableAreas;
    int score = 0;
    int killedEnemies = 0;
    int totalEnemies = 0;
    std::vector<QX_EnemyData> data;

    int currentWave() const;
    void EnemyKiled(QX_Enemy* killedEnemy);

    // Each string once, at the place of its first appearance.
    static std::vector<std::string> RemoveDuplicates(const std::vector<std::string>& listPoints);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Spawn();
    rt::Vec3 GetRandomPosition();

};
