// Keyframe clips: tracks of position, rotation (Euler degrees) or scale of named
// child transforms, or of a number, vector or colour field of one of their
// components (a canvas group's alpha, a light's intensity), sampled with linear
// interpolation (rotations along the shorter arc). Clips live in template data
// inside an animator's states:
//
//   {"name": "Walking", "clip": {"loop": true, "tracks": [
//       {"path": "Body/LeftLeg", "property": "Rotation",
//        "keys": [[0, 25, 0, 0], [0.4, -25, 0, 0], [0.8, 25, 0, 0]]}],
//     "events": [{"time": 0.4, "method": "Footstep"}]}}
//
// A key is [time, x, y, z] for transforms and [time, value...] with as many values
// as the field has for fields ({"path": "Panel", "component": "CanvasGroup",
// "field": "alpha", "keys": [[0, 0], [0.3, 1]]}). A path is relative to the
// animator's object ("" is the object itself).
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

struct Keyframe {
    float time = 0;
    Vec4 value{0};
    int count = 0;  // values given after the time, 1..4
    // The rotation of a rotation key's Euler angles, worked out once when its
    // track is prepared (AnimationTrack::Prepare) instead of at every sample.
    Quat rotation{1, 0, 0, 0};
    bool prepared = false;
};

// Keys read as [time, v1 ... v4].
template <> struct FieldCodec<Keyframe> {
    static constexpr FieldKind kind = FieldKind::Other;
    static bool Read(Keyframe& v, const Json& j, ReadContext& ctx);
    static Json Write(const Keyframe& v);
};

enum class TrackProperty { Position, Rotation, Scale };
RT_ENUM(TrackProperty, "Position", "Rotation", "Scale");

struct AnimationTrack {
    RT_RECORD(AnimationTrack)
    std::string path;  // child path from the animator's object; "" for the object itself
    TrackProperty property = TrackProperty::Position;
    std::string component;  // with `field`: the component class whose field the track sets
    std::string field;      // "": the track moves the transform (`property`)
    std::vector<Keyframe> keys;  // in increasing time

    // The value at `time` (clamped to the first and last key); rotation tracks
    // interpolate as rotations.
    Vec4 SampleValue(float time) const;
    Vec3 SampleVector(float time) const { return Vec3(SampleValue(time)); }
    Quat SampleRotation(float time) const;
    // Sorts the keys by time and works out the rotations of a rotation track.
    void Prepare();
};

// A message sent by name to the animator's object when playback passes `time`.
struct AnimationEvent {
    RT_RECORD(AnimationEvent)
    float time = 0;
    std::string method;
};

struct AnimationClip {
    RT_RECORD(AnimationClip)
    float length = 0;  // seconds; 0: the time of the last key of any track
    bool loop = true;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    float Duration() const;
    // The clip time after `elapsed` seconds of play: wrapped when looping, held at
    // the end otherwise.
    float ClipTime(float elapsed) const;
};

}  // namespace rt
