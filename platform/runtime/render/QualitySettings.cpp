/*
 * Turns a JSON list of rows into one engine's quality table and answers which row applies now.
 * Load parses the rows and hands them to SetLevels, which clamps each one before it replaces the
 * table. Current then uses the engine's quality level as an index into that table, so a new level
 * takes effect at the next call without reloading.
 */
#include "platform/runtime/render/QualitySettings.h"

#include <algorithm>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Engine.h"

namespace rt {

RT_REFLECT(QualityLevel) {
    t.Field("renderScale", &QualityLevel::renderScale);
    t.Field("msaa", &QualityLevel::msaa);
    t.Field("shadows", &QualityLevel::shadows);
    t.Field("shadowMapSize", &QualityLevel::shadowMapSize);
    t.Field("shadowDistance", &QualityLevel::shadowDistance);
    t.Field("maxLights", &QualityLevel::maxLights);
    t.Field("particleBudget", &QualityLevel::particleBudget);
    t.Field("ambientOcclusion", &QualityLevel::ambientOcclusion);
    t.Field("bloom", &QualityLevel::bloom);
    t.Field("vignette", &QualityLevel::vignette);
    t.Field("decals", &QualityLevel::decals);
}

namespace QualitySettings {
namespace {
// The engine's quality table, as loaded from its assets.
struct QualityTable {
    std::vector<QualityLevel> levels;
};
std::vector<QualityLevel>& Table(Engine& engine) { return engine.Registry<QualityTable>().levels; }

// Keeps values inside what the renderer can honour.
QualityLevel Sanitised(QualityLevel q) {
    // Out-of-range values move to the nearest limit instead of being rejected: a renderScale of
    // 0.1 becomes 0.25, an msaa of 16 becomes 8.
    q.renderScale = std::clamp(q.renderScale, 0.25f, 1.0f);
    q.msaa = std::clamp(q.msaa, 0, 8);
    q.shadowMapSize = std::clamp(q.shadowMapSize, 256, 4096);
    q.shadowDistance = std::clamp(q.shadowDistance, 5.0f, 500.0f);
    q.maxLights = std::clamp(q.maxLights, 0, 8);
    q.particleBudget = std::clamp(q.particleBudget, 0.0f, 1.0f);
    q.ambientOcclusion = std::clamp(q.ambientOcclusion, 0.0f, 1.0f);
    q.bloom = std::clamp(q.bloom, 0.0f, 2.0f);
    q.vignette = std::clamp(q.vignette, 0.0f, 1.0f);
    q.decals = std::clamp(q.decals, 0, 4096);
    return q;
}
}  // namespace

void SetLevels(Engine& engine, std::vector<QualityLevel> levels) {
    // Rows set directly from code pass the same limits as rows from a file, because Load also ends
    // here.
    for (auto& l : levels) l = Sanitised(l);
    Table(engine) = std::move(levels);
}

void Load(Engine& engine, const std::filesystem::path& file) {
    try {
        const Json doc = ReadJsonFile(file);
        ReadContext ctx;
        ctx.source = file.string();
        std::vector<QualityLevel> levels;
        if (!doc.is_object() || !doc.contains("levels")) {
            ctx.Problem("expected an object with \"levels\"");
        }
        ReadContext::Scope scope(ctx, "levels");
        FieldCodec<std::vector<QualityLevel>>::Read(levels, doc.at("levels"), ctx);
        // A wrong count is only logged and the rows are still used: with four rows, levels 0 to 3
        // have their own and level 4 gets the defaults.
        if (levels.size() != Quality::names().size())
            log::Warning("{}: {} quality levels for {} named levels", file.string(), levels.size(),
                         Quality::names().size());
        SetLevels(engine, std::move(levels));
    } catch (const std::exception& e) {
        log::Error("Quality settings not loaded: {}", e.what());
        // Rows from an earlier successful load go too, so Current falls back to the defaults.
        Table(engine).clear();
    }
}

const std::vector<QualityLevel>& Levels(Engine& engine) { return Table(engine); }

const QualityLevel& Current(Engine& engine) {
    // Static, so the returned reference outlives the call. A reference to a table row instead
    // holds only until the table is replaced or cleared.
    static const QualityLevel defaults;
    const auto& table = Table(engine);
    const int level = Quality::level(engine);
    if (level < 0 || size_t(level) >= table.size()) return defaults;
    return table[size_t(level)];
}

}  // namespace QualitySettings
}  // namespace rt
