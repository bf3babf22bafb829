/*
 * Loads the table of group volumes from JSON and answers which volume a group plays at. Load reads
 * and checks a local list and hands it to SetGroups last, so an exception on the way cannot leave
 * a half-read table.
 */
#include "platform/runtime/audio/AudioMix.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

namespace rt {

RT_REFLECT(MixGroup) {
    t.Field("name", &MixGroup::name);
    t.Field("volume", &MixGroup::volume);
}

void AudioMix::Load(const std::filesystem::path& file) {
    try {
        const Json doc = ReadJsonFile(file);
        ReadContext ctx;
        ctx.source = file.string();
        if (!doc.is_object() || !doc.contains("groups")) ctx.Problem("expected an object with \"groups\"");
        std::vector<MixGroup> groups;
        ReadContext::Scope scope(ctx, "groups");
        FieldCodec<std::vector<MixGroup>>::Read(groups, doc.at("groups"), ctx);
        for (size_t i = 0; i < groups.size(); ++i) {
            ReadContext::Scope row(ctx, "[" + std::to_string(i) + "]");
            if (groups[i].name.empty()) ctx.Problem("a group needs a name");
            // Written as a negation so that NaN, which fails both comparisons, is reported too.
            if (!(groups[i].volume >= 0 && groups[i].volume <= kMaxVolume))
                ctx.Problem(fmt::format("volume {} is outside 0..{}", groups[i].volume, kMaxVolume));
        }
        SetGroups(std::move(groups));
    } catch (const std::exception& e) {
        log::Error("The sound mix was not loaded, every group plays at its sources' volume: {}", e.what());
        // A table loaded earlier goes as well: Volume then finds no entry and returns 1.
        table.clear();
    }
}

void AudioMix::SetGroups(std::vector<MixGroup> groups) { table = std::move(groups); }

float AudioMix::Volume(std::string_view group) const {
    if (group.empty()) group = kDefaultGroup;
    // Compared after the empty name was replaced, so a solo of "effects" also keeps sources that
    // name no group.
    if (!soloGroup.empty() && group != soloGroup) return 0;
    // The first of two equal names wins. SetGroups checks nothing, so the range is enforced here:
    // 6 plays as 4, NaN as 1.
    for (const MixGroup& g : table)
        if (g.name == group) return std::clamp(std::isfinite(g.volume) ? g.volume : 1.0f, 0.0f, kMaxVolume);
    return 1;
}

}  // namespace rt
