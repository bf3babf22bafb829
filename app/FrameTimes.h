// The engine's frame times of a run while a wave's zombies are out, for the wave
// frame's benchmark in the browser and on the desktop (--frame-times): the same
// frames of the same seeded run, timed by the same code on both.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Engine.h"

class FrameTimes {
public:
    explicit FrameTimes(rt::Engine& engine) : engine(engine) {}

    // One frame of `seconds`; counted only while a wave is being played.
    void Add(double seconds);
    // "Frame times: 300 zombies, 500 frames, mean 4.21 ms, median 4.10 ms, 95th
    // percentile 5.02 ms", or that no wave frame was timed.
    std::string Summary() const;

private:
    rt::Engine& engine;
    std::vector<double> times;
    int zombies = 0;
};
