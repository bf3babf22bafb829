// The world's state as one number, and a trace of it over a run: --trace-hash FILE
// writes the hash once per second of game time, --verify-trace FILE compares a run
// against such a file and stops at the first second that differs. Replays and the
// determinism test judge "the same run" by this one routine.
//
// A trace file is text, one line a second: "<second> <hash in hex>", after a
// header line starting with '#'.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/runtime/core/Engine.h"

// FNV-1a over the exact bits of every rigid body's pose and velocities and every
// zombie's pose, health and state, in the engine's object order.
uint64_t WorldStateHash(rt::Engine& engine);

struct TraceLine {
    long long second = 0;
    uint64_t hash = 0;
};
// Reads a trace; rt::ContentError naming the file and the line when it is broken.
std::vector<TraceLine> ReadStateTrace(const std::filesystem::path& file);

class StateTrace : public rt::EngineSystem {
public:
    // Writes to `write` and/or compares with the trace in `verify` (either may be
    // empty). rt::ContentError when the trace to verify cannot be read or the one
    // to write cannot be written. Every line written is checked.
    StateTrace(rt::Engine& engine, const std::filesystem::path& write, const std::filesystem::path& verify);

    void EndFrame() override;
    // At the end of the run: closes the trace being written, and a trace being
    // verified that has seconds the run did not reach differs there. True while
    // nothing has differed.
    bool Finish();
    bool differs() const { return firstDifference.has_value(); }
    // A write of the trace (or its close) failed: the file is not the run's trace.
    bool writeFailedOnce() const { return writeFailed; }
    std::optional<long long> firstDifferentSecond() const { return firstDifference; }

private:
    void Differ(long long second, const char* what);
    void WriteFailed();

    rt::Engine& engine;
    std::ofstream out;
    std::filesystem::path writeFile;
    bool writeFailed = false;
    std::filesystem::path verifyFile;  // empty when not verifying
    std::vector<TraceLine> expected;
    size_t nextExpected = 0;
    long long lastSecond = 0;
    std::optional<long long> firstDifference;
};
