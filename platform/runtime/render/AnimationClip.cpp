/*
 * Reads and writes keyframes as JSON arrays and samples tracks at a given clip time. A track is
 * prepared first, which sorts its keys and stores their quaternions, because sampling finds the
 * surrounding keys by binary search. ClipTime turns elapsed play into a time within the clip, and
 * SampleValue or SampleRotation then blends the two keys that Find picks.
 */
#include "platform/runtime/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace rt {

RT_REFLECT(AnimationTrack) {
    t.Field("path", &AnimationTrack::path);
    t.Field("property", &AnimationTrack::property);
    t.Field("component", &AnimationTrack::component);
    t.Field("field", &AnimationTrack::field);
    t.Field("keys", &AnimationTrack::keys);
}

RT_REFLECT(AnimationEvent) {
    t.Field("time", &AnimationEvent::time);
    t.Field("method", &AnimationEvent::method);
}

RT_REFLECT(AnimationClip) {
    t.Field("length", &AnimationClip::length);
    t.Field("loop", &AnimationClip::loop);
    t.Field("tracks", &AnimationClip::tracks);
    t.Field("events", &AnimationClip::events);
}

bool FieldCodec<Keyframe>::Read(Keyframe& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array() || j.size() < 2 || j.size() > 5) {
        ctx.Problem("expected a key [time, value...] with one to four values, found " + j.dump());
        return false;
    }
    // Values not given stay 0: [0.3, 1] becomes time 0.3, value (1, 0, 0, 0) and count 1. The key
    // itself is written only after every check has passed.
    float tmp[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
        if (!FieldCodec<float>::Read(tmp[i], j[i], ctx)) return false;
    }
    if (tmp[0] < 0) {
        ctx.Problem("a key's time must not be negative");
        return false;
    }
    v.time = tmp[0];
    v.value = {tmp[1], tmp[2], tmp[3], tmp[4]};
    v.count = int(j.size()) - 1;
    return true;
}

Json FieldCodec<Keyframe>::Write(const Keyframe& v) {
    Json a = Json::array({v.time});
    // A key built in code may have count 0; it still gets one value, since Read refuses an array
    // shorter than two.
    for (int i = 0; i < std::max(v.count, 1); ++i) a.push_back(v.value[i]);
    return a;
}

namespace {

// The keys around `time`: indices a <= b and the blend between them.
struct Span {
    size_t a = 0, b = 0;
    float t = 0;
};

// Callers must rule out an empty list first, as index 0 is returned even then.
Span Find(const std::vector<Keyframe>& keys, float time) {
    if (keys.size() < 2 || time <= keys.front().time) return {0, 0, 0};
    if (time >= keys.back().time) return {keys.size() - 1, keys.size() - 1, 0};
    // The first key later than `time`; the two tests above keep it off both ends, so b - 1 exists.
    // With keys at 0, 0.4 and 0.8, time 0.5 gives a = 1, b = 2 and a blend of 0.25.
    const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    const size_t b = size_t(it - keys.begin());
    const size_t a = b - 1;
    const float span = keys[b].time - keys[a].time;
    return {a, b, span > 0 ? (time - keys[a].time) / span : 1};
}

}  // namespace

Vec4 AnimationTrack::SampleValue(float time) const {
    if (keys.empty()) return property == TrackProperty::Scale && field.empty() ? Vec4(1) : Vec4(0);
    const Span s = Find(keys, time);
    return glm::mix(keys[s.a].value, keys[s.b].value, s.t);
}

namespace {
Quat KeyRotation(const Keyframe& k) { return k.prepared ? k.rotation : math::Euler(Vec3(k.value)); }
}  // namespace

Quat AnimationTrack::SampleRotation(float time) const {
    if (keys.empty()) return Quat(1, 0, 0, 0);
    const Span s = Find(keys, time);
    const Quat a = KeyRotation(keys[s.a]);
    if (s.a == s.b) return a;
    // Normalised linear blending along the shorter arc: between keys a few tens of
    // degrees apart it is within a fraction of a degree of spherical blending, at a
    // tenth of the cost over a horde's every part.
    Quat b = KeyRotation(keys[s.b]);
    // A quaternion and its negative are the same rotation; flipping one picks the shorter way
    // round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - s.t) + b * s.t);
}

void AnimationTrack::Prepare() {
    // Stable, so two keys at one time keep their given order and act as a jump from the first to
    // the second.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    const bool rotation = property == TrackProperty::Rotation && field.empty();
    for (Keyframe& k : keys) {
        k.prepared = rotation;
        k.rotation = rotation ? math::Euler(Vec3(k.value)) : Quat(1, 0, 0, 0);
    }
}

float AnimationClip::Duration() const {
    if (length > 0) return length;
    float end = 0;
    for (const auto& track : tracks)
        if (!track.keys.empty()) end = std::max(end, track.keys.back().time);
    return end;
}

float AnimationClip::ClipTime(float elapsed) const {
    const float d = Duration();
    if (d <= 0) return 0;
    if (!loop) return std::clamp(elapsed, 0.0f, d);
    // A looping 0.8 s clip at 2.0 s of play is at 0.4.
    const float t = std::fmod(std::max(elapsed, 0.0f), d);
    return t < 0 ? t + d : t;
}

}  // namespace rt
