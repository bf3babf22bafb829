/*
 * Checks the table of quality levels from three sides: the shipped rows themselves, what the
 * render system and particle systems make of the active row, and how loading treats bad input. The
 * table belongs to an engine, so the file test builds its own and does not disturb the fixture's.
 * Setting a level selects a row, which Gather and capacity() then follow without anything being
 * rebuilt.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/Light.h"
#include "platform/runtime/render/ParticleSystem.h"
#include "tests/platform/runtime/render/RenderFixture.h"

namespace rt::test {
namespace {

class QualityLevels : public RenderFixture {};

// The table the game ships: six rows, shadows only from Medium up, and every
// budget growing (never shrinking) with the level.
TEST_F(QualityLevels, TheShippedTableGrowsWithTheLevel) {
    const auto& levels = QualitySettings::Levels(engine);
    // Ends the test on a mismatch, since the loop below indexes the six-entry shadow list with the
    // level.
    ASSERT_EQ(levels.size(), Quality::names().size());
    const std::vector<bool> shadows{false, false, true, true, true, true};
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].shadows, shadows[i]) << "level " << i;
        // The lowest row has none below it, and i - 1 would wrap around on an unsigned index.
        if (i == 0) continue;
        EXPECT_GE(levels[i].renderScale, levels[i - 1].renderScale) << "level " << i;
        EXPECT_GE(levels[i].particleBudget, levels[i - 1].particleBudget) << "level " << i;
        EXPECT_GE(levels[i].maxLights, levels[i - 1].maxLights) << "level " << i;
        EXPECT_GE(levels[i].msaa, levels[i - 1].msaa) << "level " << i;
    }
    // The comparisons above accept equal rows, so a flat table would pass them; this demands that
    // the lowest level renders below full scale.
    EXPECT_LT(levels.front().renderScale, 1.0f);
}

// Switching the level changes what the renderer gathers at once: shadows, how many
// lights, and each particle system's capacity.
TEST_F(QualityLevels, SwitchingTheLevelChangesShadowsLightsAndParticleBudgets) {
    Camera* camera = AddCamera({0, 5, -12}, {0, 0, 0});
    GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetRotation(math::Euler(50, 30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    // Ten lamps give maxLights something to cut. The expected count is at most 10, so the
    // directional sun must not appear in frame.lights.
    for (int i = 0; i < 10; ++i) {
        GameObject* lamp = engine.CreateObject("Lamp");
        lamp->transform().SetPosition({float(i) - 5, 1, 0});
        lamp->AddComponent<Light>()->range = 5;
    }
    // Something has to cast a shadow, or shadowBatches would be empty even at levels with shadows.
    AddMesh("Box", MeshKind::Box, {0, 0.5f, 0});
    auto* sparks = engine.CreateObject("Sparks")->AddComponent<ParticleSystem>();
    sparks->maxParticles = 100;

    // One frame object serves all six levels, so Gather must replace what the previous level left
    // in it; lights that piled up would break the counts.
    RenderFrame frame;
    for (int level = 0; level < 6; ++level) {
        Quality::SetLevel(engine, level);
        const QualityLevel& q = system->settings();
        // Compares addresses: settings() must refer to the row in the table, not to a copy of it.
        EXPECT_EQ(&q, &QualitySettings::Levels(engine)[size_t(level)]);
        system->Gather(*camera, {1280, 720}, frame);
        EXPECT_EQ(frame.shadows, q.shadows) << "level " << level;
        EXPECT_EQ(frame.shadowBatches.empty(), !q.shadows) << "level " << level;
        EXPECT_EQ(int(frame.lights.size()), std::min(10, q.maxLights)) << "level " << level;
        EXPECT_EQ(sparks->capacity(), int(std::lround(100 * q.particleBudget))) << "level " << level;
    }
}

TEST(QualityFile, ABrokenTableIsReportedWithItsFileAndLeavesTheDefaults) {
    const auto file = std::filesystem::path(DEADAXLE_BINARY_DIR) / "quality-broken.json";
    Engine engine;  // the quality table is its engine's
    // One value has the wrong type; the other is a well-formed number too large for a double,
    // which ends near 1.8e308.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"levels": [{"renderScale": "half"}]})", "quality-broken.json: levels[0].renderScale"},
        {R"({"levels": [{"renderScale": 1e400}]})", "quality-broken.json: levels[0].renderScale: number 1e400"},
    };
    for (const auto& [text, says] : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it.
        std::ofstream(file) << text;
        // A new capture for each case, because the first expected text is also the beginning of
        // the second and an old message could match.
        LogCapture log;
        QualitySettings::Load(engine, file);
        EXPECT_TRUE(log.Contains(says)) << "the message names the file and the place";
        EXPECT_TRUE(QualitySettings::Levels(engine).empty());
        EXPECT_EQ(QualitySettings::Current(engine).renderScale, QualityLevel{}.renderScale);
    }
    // The same engine must still accept a good table after two failed loads.
    QualitySettings::Load(engine, std::filesystem::path(DEADAXLE_ASSETS_DIR) / "quality.json");
    EXPECT_EQ(QualitySettings::Levels(engine).size(), 6u);
}

}  // namespace
}  // namespace rt::test
