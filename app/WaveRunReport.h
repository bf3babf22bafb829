// For unattended runs (the autopilot, soak tests): when a wave has finished and its
// result has been on screen for two seconds of game time, prints one summary line;
// a run of one wave ends there, a run from the garage goes on to the next wave.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/core/Engine.h"

class WaveRunReport : public rt::EngineSystem {
public:
    explicit WaveRunReport(bool endAfterResult = true);
    ~WaveRunReport() override;

    void EndFrame() override;
    bool finished() const { return result.has_value(); }
    int wavesReported() const { return reported; }
    const std::string& summary() const { return line; }

private:
    struct Result {
        bool success;
        int points, bonus;
        double at;  // game time of the finish
    };
    void Finished(bool success, int points, int bonus);

    std::optional<Result> result;
    std::string line;
    bool endAfterResult;
    int reported = 0;
    uint64_t subscription = 0;
};
