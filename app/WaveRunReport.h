// For unattended runs (the autopilot, soak tests): when a wave has finished and its
// result has been on screen for two seconds of game time, prints one summary line;
// a run that began in a wave ends there, a run that began in the garage (build
// index 0) goes on, wave after wave, until --frames or --max-seconds.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/core/Engine.h"

class WaveRunReport : public rt::EngineSystem {
public:
    explicit WaveRunReport(rt::Engine& engine);
    ~WaveRunReport() override;

    void EndFrame() override;
    bool finished() const { return result.has_value(); }
    const std::string& summary() const { return line; }

private:
    struct Result {
        bool success;
        int points, bonus;
        double at;  // game time of the finish
    };
    void Finished(bool success, int points, int bonus);

    rt::Engine& engine;
    std::optional<Result> result;
    std::string line;
    std::optional<bool> endAfterResult;  // decided by the first scene: not when it is the garage
    uint64_t subscription = 0;
};
