// The engine of a test of one part of the game (a service, the advertising SDK, the
// localisation): the game's assets and nothing added, so that the test adds the
// systems and objects it tests. What the part reads of the application is handed in
// by these options, never set on a static. Tests of the whole game build theirs
// through BuildEngine (app/Assembly.h, tests/game/GameTest.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/runtime/core/Engine.h"

namespace rt::test {

struct PartEngineOptions {
    std::filesystem::path dataDir;  // the store's folder; empty: the default data folder
    std::filesystem::path assetsDir = DEADAXLE_ASSETS_DIR;
    std::optional<std::string> version;              // the application's; the facts' default when unset
    std::optional<ScreenOrientation> orientation;    // the screen's; the facts' default when unset
};

inline EngineConfig PartEngineConfig(const PartEngineOptions& o) {
    EngineConfig config{.assetsDir = o.assetsDir};
    config.application.dataPath = o.dataDir;
    if (o.version) config.application.version = *o.version;
    if (o.orientation) config.application.orientation = *o.orientation;
    return config;
}

// A new start: the last engine (and its store with it) ends before the next is built.
inline Engine& BuildPartEngine(std::optional<Engine>& engine, const PartEngineOptions& o) {
    engine.reset();
    return engine.emplace(PartEngineConfig(o));
}

}  // namespace rt::test
