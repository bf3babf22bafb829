/*
 * Plays layered keyframe states: each layer keeps a clock, a state index and one bound target per
 * track of the playing clip. Entering a state resets the clock and looks the targets up by path; a
 * tick then moves the clocks, collects due events and follows next states, and a separate step
 * samples the tracks and writes the values. With an AnimationSystem that step is queued until
 * later, otherwise it runs at once. The layer data is shared and constant, so playback notices a
 * replacement by comparing its pointer with the one it was prepared for.
 */
#include "platform/runtime/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/AnimationSystem.h"

namespace rt {

RT_REFLECT(AnimatorState) {
    t.Field("name", &AnimatorState::name);
    t.Field("clip", &AnimatorState::clip);
    t.Field("speed", &AnimatorState::speed);
    t.Field("next", &AnimatorState::next);
}

RT_REFLECT(AnimatorLayer) {
    t.Field("name", &AnimatorLayer::name);
    t.Field("defaultState", &AnimatorLayer::defaultState);
    t.Field("states", &AnimatorLayer::states);
}

RT_REFLECT(Animator) {
    t.Field("layers", &Animator::layers);
    t.Field("speed", &Animator::speed);
    t.Field("unscaledTime", &Animator::unscaledTime);
    t.Method("Play", &Animator::Play);
    t.Method("Replay", &Animator::Replay);
}

namespace {
// A track whose child is missing is reported once per engine, not by every copy of a
// template at every state change. The layers of a reported track are kept with the
// engine, so that no later track can take its address and go unreported.
struct ReportedTracks {
    std::unordered_set<const AnimationTrack*> tracks;
    std::vector<std::shared_ptr<const std::vector<AnimatorLayer>>> kept;
};
// True only for the first report of a track in this engine. The set is keyed by the track's
// address, so animators sharing the same layer data also share the one warning.
bool WarnOnce(Engine& engine, const AnimatorLayers& layers, const AnimationTrack* track) {
    ReportedTracks& reported = engine.Registry<ReportedTracks>();
    if (!reported.tracks.insert(track).second) return false;
    if (layers.data) reported.kept.push_back(layers.data);
    return true;
}

// Keys out of order would break the search while sampling; rotations are worked
// out once here.
void SortKeys(std::vector<AnimatorLayer>& layers) {
    for (auto& layer : layers)
        for (auto& state : layer.states)
            for (auto& track : state.clip.tracks) track.Prepare();
}
}  // namespace

// Without data this is an empty list, so callers can loop or compare sizes with no null check. The
// list is static because a reference to it is handed out.
const std::vector<AnimatorLayer>& AnimatorLayers::get() const {
    static const std::vector<AnimatorLayer> none;
    return data ? *data : none;
}

// Reads into a local list, so a failed read leaves the old layers in place. Sorting has to come
// before the list is wrapped, as it is constant from then on.
bool FieldCodec<AnimatorLayers>::Read(AnimatorLayers& v, const Json& j, ReadContext& ctx) {
    std::vector<AnimatorLayer> layers;
    if (!FieldCodec<std::vector<AnimatorLayer>>::Read(layers, j, ctx)) return false;
    SortKeys(layers);
    v.data = std::make_shared<const std::vector<AnimatorLayer>>(std::move(layers));
    return true;
}

// Layers that were never set are written as an empty list, and keys come out in sorted order,
// whatever order they were read in.
Json FieldCodec<AnimatorLayers>::Write(const AnimatorLayers& v) {
    return FieldCodec<std::vector<AnimatorLayer>>::Write(v.get());
}

void Animator::SetLayers(std::vector<AnimatorLayer> newLayers) {
    SortKeys(newLayers);
    layers.data = std::make_shared<const std::vector<AnimatorLayer>>(std::move(newLayers));
    Prepare();
}

void Animator::Awake() {
    batch = engine().GetSystem<AnimationSystem>();
    Prepare();
}

// (Re)starts every layer at its default state when the layer data changed.
void Animator::Prepare() {
    const auto& data = layers.get();
    preparedFor = layers.data.get();
    playing.assign(data.size(), Playing{});
    for (size_t i = 0; i < data.size(); ++i) {
        const AnimatorLayer& layer = data[i];
        // -1 marks a layer without states, which the other methods skip. Otherwise state 0 is the
        // fallback for an empty or unmatched defaultState. If several states share the default
        // name the last one wins here, while Play takes the first.
        int state = layer.states.empty() ? -1 : 0;
        for (size_t s = 0; s < layer.states.size(); ++s)
            if (!layer.defaultState.empty() && layer.states[s].name == layer.defaultState) state = int(s);
        if (state >= 0) Enter(i, state);
    }
}

// Both indices must be valid for the current layer data, and `playing` must already be sized for
// it; neither is checked here.
void Animator::Enter(size_t layer, int state) {
    Playing& p = playing[layer];
    p.state = state;
    p.time = 0;
    p.fresh = true;
    p.fields = false;
    p.targets.clear();
    const AnimationClip& clip = layers.get()[layer].states[size_t(state)].clip;
    // A target is pushed for each track, even one that found nothing, because Apply pairs targets
    // and tracks by index.
    for (const AnimationTrack& track : clip.tracks) {
        Target target;
        Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
        if (!t && WarnOnce(engine(), layers, &track)) log::Warning("Animator on {}: no child {} for a track", gameObject().Path(), track.path);
        if (t && !track.field.empty()) BindField(track, t->gameObject(), target);
        else if (t) {
            // The handle is kept beside the plain pointer so that Apply can tell when the object
            // is gone and drop the pointer.
            target.object = &t->gameObject();
            target.tf = t;
        }
        p.fields = p.fields || target.field;
        p.targets.push_back(std::move(target));
    }
}

// A field track drives a number, vector or colour field of a component; switches
// such as "enabled" have their own rules and are not animated.
void Animator::BindField(const AnimationTrack& track, GameObject& object, Target& target) {
    // Each lookup needs the one before it, so an unknown class, an absent component and an unknown
    // field all end as a null field and share one warning.
    const TypeInfo* type = types::Find(track.component);
    Component* component = type ? object.GetComponent(*type) : nullptr;
    const FieldInfo* field = component ? type->FindField(track.field) : nullptr;
    const bool animatable = field && field->name != "enabled" &&
                            (field->kind == FieldKind::Float || field->kind == FieldKind::Int ||
                             field->kind == FieldKind::Vec2 || field->kind == FieldKind::Vec3 ||
                             field->kind == FieldKind::Vec4 || field->kind == FieldKind::Color);
    if (!animatable) {
        if (WarnOnce(engine(), layers, &track))
            log::Warning("Animator on {}: {} has no {} with a number field {}", gameObject().Path(), object.Path(),
                         track.component, track.field);
        // The target stays empty, with neither field nor transform, and Apply passes over it.
        return;
    }
    target.object = &object;
    target.component = component;
    target.field = field;
}

namespace {
// Writes a sampled value through the field's own reader, so that every kind of
// number and vector gets exactly its type.
void WriteField(const FieldInfo& field, void* owner, Vec4 v, int count) {
    Json value;
    switch (field.kind) {
        case FieldKind::Float:
        // Whole-number fields are rounded to the nearest value rather than cut off: a sample of
        // 2.6 is written as 3.
        case FieldKind::Int: value = field.kind == FieldKind::Int ? Json(std::lround(v.x)) : Json(v.x); break;
        case FieldKind::Vec2: value = Json::array({v.x, v.y}); break;
        case FieldKind::Vec3: value = Json::array({v.x, v.y, v.z}); break;
        case FieldKind::Color:
            if (count < 4) {
                // Colours keyed with three values keep their alpha.
                const Json old = field.write(owner);
                value = Json::array({v.x, v.y, v.z, old.is_array() && old.size() == 4 ? old[3].get<float>() : 1.0f});
                break;
            }
            // A colour keyed with four values is written just like a four-part vector.
            [[fallthrough]];
        default: value = Json::array({v.x, v.y, v.z, v.w}); break;
    }
    ReadContext ctx;
    ctx.mode = ReadContext::Mode::Lenient;
    field.read(owner, value, ctx);
}
}  // namespace

void Animator::Apply(size_t layer, PosePart part) {
    const Playing& p = playing[layer];
    if (p.state < 0) return;
    // A pose drives a figure's parts through plain pointers, looked over again only
    // after some object was destroyed: a reference's own check costs a cache miss a part.
    if (const unsigned long long destroyed = Engine::ObjectsDestroyed(); destroyed != checkedDestroys) {
        checkedDestroys = destroyed;
        for (Playing& each : playing)
            for (Target& t : each.targets)
                if (t.tf && !t.object.Get()) t.tf = nullptr;
    }
    const AnimationClip& clip = layers.get()[layer].states[size_t(p.state)].clip;
    const float t = clip.ClipTime(p.time);
    for (size_t i = 0; i < clip.tracks.size() && i < p.targets.size(); ++i) {
        const Target& bound = p.targets[i];
        const AnimationTrack& track = clip.tracks[i];
        // Sampling has nothing to return without keys, and the field branch reads the first key's
        // value count.
        if (track.keys.empty()) continue;
        if (bound.field) {
            // Field writes go through reflection and call into the component, so the pass that may
            // run on workers leaves them for the Fields pass.
            if (part == PosePart::Transforms) continue;
            if (Component* c = bound.component.Get()) {
                WriteField(*bound.field, c, track.SampleValue(t), track.keys.front().count);
                // Called after each track, so a component driven by two tracks is told twice per
                // pose.
                c->OnFieldsWritten();
            }
            continue;
        }
        if (part == PosePart::Fields || !bound.tf) continue;
        Transform& tf = *bound.tf;
        switch (track.property) {
            case TrackProperty::Position: tf.SetLocalPosition(track.SampleVector(t)); break;
            case TrackProperty::Rotation: tf.SetLocalRotation(track.SampleRotation(t)); break;
            case TrackProperty::Scale: tf.SetLocalScale(track.SampleVector(t)); break;
        }
    }
}

void Animator::Play(const std::string& stateName) {
    // The layers may have been replaced since the last tick; `playing` would then have the wrong
    // size and state indices.
    if (preparedFor != layers.data.get()) Prepare();
    const auto& data = layers.get();
    for (size_t l = 0; l < data.size(); ++l)
        for (size_t s = 0; s < data[l].states.size(); ++s)
            if (data[l].states[s].name == stateName) {
                Enter(l, int(s));
                // Shows the first pose without waiting for LateUpdate. A disabled animator only
                // records the new state and clock.
                if (enabled()) Apply(l);
                return;
            }
    log::Warning("Animator on {} has no state named {}", gameObject().Path(), stateName);
}

void Animator::Replay() {
    if (preparedFor != layers.data.get()) Prepare();
    for (size_t l = 0; l < playing.size(); ++l) {
        if (playing[l].state < 0) continue;
        Enter(l, playing[l].state);
        if (enabled()) Apply(l);
    }
}

bool Animator::HasState(const std::string& stateName) const {
    for (const auto& layer : layers.get())
        for (const auto& state : layer.states)
            if (state.name == stateName) return true;
    return false;
}

std::string Animator::CurrentState(int layer) const {
    if (layer < 0 || size_t(layer) >= playing.size() || playing[size_t(layer)].state < 0) return "";
    // After a replacement the stored index belongs to the old layers, so no name is given until
    // playback is prepared again.
    if (preparedFor != layers.data.get()) return "";
    return layers.get()[size_t(layer)].states[size_t(playing[size_t(layer)].state)].name;
}

// This is the raw clock, not the wrapped clip time: it includes both speed factors and keeps
// growing past the clip's end. With a combined speed of 2 it reads 2 after one second.
float Animator::StateTime(int layer) const {
    if (layer < 0 || size_t(layer) >= playing.size()) return 0;
    return playing[size_t(layer)].time;
}

void Animator::Advance(float seconds) {
    std::vector<std::string> due;  // events, sent once every layer has moved
    Tick(seconds, due);
    ApplyPose(PosePart::All);
    // A handler may call Play and rewrite `playing`, so messages wait until no loop holds
    // references into it. `due` has its own copies of the names.
    for (const std::string& method : due) gameObject().SendMessage(method, {}, false);
}

void Animator::ApplyPose(PosePart part) {
    if (preparedFor != layers.data.get()) return;  // prepared anew by the next tick, which applies it
    for (size_t l = 0; l < playing.size(); ++l)
        if (part != PosePart::Fields || playing[l].fields) Apply(l, part);
}

bool Animator::Tick(float seconds, std::vector<std::string>& due) {
    if (preparedFor != layers.data.get()) Prepare();
    const auto& data = layers.get();
    bool changed = false;
    for (size_t l = 0; l < data.size(); ++l) {
        Playing& p = playing[l];
        if (p.state < 0) continue;
        const AnimatorState& state = data[l].states[size_t(p.state)];
        const AnimationClip& clip = state.clip;
        const float duration = clip.Duration();
        const float before = p.time;
        // A negative step or speed holds the clock still instead of running it backwards.
        p.time += std::max(0.0f, seconds * speed * state.speed);

        // Events in (before, after], or [0, after] on the state's first step; a
        // looping clip wraps at most once per step.
        if (!clip.events.empty() && duration > 0) {
            // Starting at -1 lets an event at time 0 pass the strict comparison on the first step.
            const float from = p.fresh ? -1.0f : clip.ClipTime(before);
            const float to = clip.ClipTime(p.time);
            const bool wrapped = clip.loop && std::floor(p.time / duration) > std::floor(before / duration);
            for (const AnimationEvent& e : clip.events) {
                // After a wrap the step covers the clip's tail and its new beginning. With a
                // duration of 0.8 and a clock going from 0.7 to 0.9, `from` is 0.7 and `to` is
                // 0.1, so events at 0.75 and 0.05 are due but one at 0.4 is not.
                const bool hit = wrapped ? (e.time > from || e.time <= to) : (e.time > from && e.time <= to);
                if (hit) due.push_back(e.method);
            }
        }
        changed = changed || p.fresh;  // a state's first pose is never held back
        p.fresh = false;

        if (!clip.loop && p.time >= duration && !state.next.empty()) {
            const float overflow = p.time - duration;
            // A next name that matches no state leaves -1, and the layer stays at the end of its
            // clip.
            int next = -1;
            for (size_t s = 0; s < data[l].states.size(); ++s)
                if (data[l].states[s].name == state.next) next = int(s);
            if (next >= 0) {
                Enter(l, next);
                // Must follow Enter, which zeroes the clock. A clip of 1 second reached at 1.05
                // starts the next state at 0.05, so chained clips lose no time. The state is still
                // fresh, so the next tick also sends its events from those first 0.05 seconds.
                p.time = overflow;
                changed = true;
            }
        }
    }
    return changed;
}

void Animator::LateUpdate() {
    const float seconds = unscaledTime ? engine().time().unscaledDeltaTime : engine().time().delta();
    if (!batch) {
        Advance(seconds);
        return;
    }
    std::vector<std::string> due;
    const bool changed = Tick(seconds, due);
    // The queue holds the animator, not a sampled pose, so a Play made by an event handler below
    // is what gets written later.
    if (batch->PoseDue(*this, changed)) batch->Queue(*this);
    for (const std::string& method : due) gameObject().SendMessage(method, {}, false);
}

}  // namespace rt
