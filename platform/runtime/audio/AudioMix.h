// The mix of the game's sounds, as a player's ear wants it: every source belongs to
// a group ("music", "menu music", "engine", "hits", "ui"; "effects" when it names none) and each
// group has a volume, read from assets/mix.json, that multiplies the volume of every
// source in it, under the master volume of the options. A measuring run hears one
// group alone, so that each group's level is measured on its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace rt {

struct MixGroup {
    RT_RECORD(MixGroup)
    std::string name;
    float volume = 1;  // 0..kMaxVolume, times each source's own volume
};

class AudioMix {
public:
    // A group may lift its sources over their own volume, up to +12 dB.
    static constexpr float kMaxVolume = 4;
    static constexpr std::string_view kDefaultGroup = "effects";

    // Reads {"groups": [{"name": ..., "volume": ...}, ...]}. A broken file is logged
    // with its name and JSON path and leaves every group at volume 1.
    void Load(const std::filesystem::path& file);
    void SetGroups(std::vector<MixGroup> groups);
    const std::vector<MixGroup>& groups() const { return table; }
    // The group's volume (1 for a group not listed; an empty name is the default
    // group), and 0 while another group is heard alone.
    float Volume(std::string_view group) const;
    // Only this group is heard; empty: every group.
    void Solo(std::string group) { soloGroup = std::move(group); }
    const std::string& solo() const { return soloGroup; }

private:
    std::vector<MixGroup> table;
    std::string soloGroup;
};

}  // namespace rt
