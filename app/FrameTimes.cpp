/*
 * Keeps the duration of frames for which the wave manager reports enemies, and reduces them on
 * request to one line of mean, median and 95th percentile.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "game/enemies/QX_WaveManager.h"

void FrameTimes::Add(double seconds) {
    const QX_WaveManager* waves = QX_WaveManager::Instance(engine);
    // The zombies are spawned all at once when the wave starts.
    if (!waves || waves->totalEnemies == 0) return;
    zombies = std::max(zombies, waves->totalEnemies);
    times.push_back(seconds);
}

std::string FrameTimes::Summary() const {
    if (times.empty()) return "Frame times: no wave frame was played";
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
    // Picks an existing sample by truncated index, without interpolating: with 10 frames the
    // median is sorted[5] and the 95th percentile sorted[9]. The early return for no samples keeps
    // size() - 1 from wrapping.
    const auto at = [&](double share) { return sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))]; };
    return fmt::format("Frame times: {} zombies, {} frames, mean {:.2f} ms, median {:.2f} ms, 95th percentile {:.2f} ms",
                       zombies, sorted.size(), 1e3 * mean, 1e3 * at(0.5), 1e3 * at(0.95));
}
