// Animators play named states on layers; each state is a keyframe clip that moves
// child transforms of the animator's object. Zombies walk, attack, flinch, stand up
// and die this way; the camera rig runs its intro and countdown; interface panels
// slide in. Everything is template data (see AnimationClip.h):
//
//   {"type": "Animator", "layers": [{"name": "Base", "defaultState": "Walking",
//     "states": [{"name": "Walking", "clip": {...}},
//                {"name": "Dying", "clip": {"loop": false, ...}},
//                {"name": "Hit", "clip": {"loop": false, ...}, "next": "Walking"}]}]}
//
// Sampling runs in LateUpdate with the frame time (scaled, or unscaled on request)
// and only while the animator is enabled: switching it off leaves the pose as it
// is. Layers apply in order, a later layer overriding an earlier one's tracks.
// The clock, state changes and events run in the animator's LateUpdate; the pose
// reaches the transforms once every LateUpdate has run (see AnimationSystem.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/render/AnimationClip.h"

namespace rt {

struct AnimatorState {
    RT_RECORD(AnimatorState)
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string next;  // played when a clip that does not loop ends ("": hold the last pose)
};

struct AnimatorLayer {
    RT_RECORD(AnimatorLayer)
    std::string name = "Base";
    std::string defaultState;  // "": the first state
    std::vector<AnimatorState> states;
};

// An animator's layers, read once and shared by every copy of a template.
struct AnimatorLayers {
    std::shared_ptr<const std::vector<AnimatorLayer>> data;
    const std::vector<AnimatorLayer>& get() const;
};

template <> struct FieldCodec<AnimatorLayers> {
    static constexpr FieldKind kind = FieldKind::Other;
    static bool Read(AnimatorLayers& v, const Json& j, ReadContext& ctx);
    static Json Write(const AnimatorLayers& v);
};

class AnimationSystem;

class Animator : public Behaviour {
    RT_TYPE(Animator, Behaviour)
public:
    AnimatorLayers layers;
    float speed = 1;
    bool unscaledTime = false;  // keep playing while the game is paused (interface)

    // Switches at once to the state of that name on the first layer that has it and
    // plays it from its start. An unknown name is logged and changes nothing.
    void Play(const std::string& state);
    // Plays every layer's current state again from its start.
    void Replay();
    bool HasState(const std::string& state) const;
    // The state playing on a layer ("" when the layer has none).
    std::string CurrentState(int layer = 0) const;
    float StateTime(int layer = 0) const;  // seconds since the state started
    // Replaces the layers (code-built animators, tests); every layer restarts at its
    // default state.
    void SetLayers(std::vector<AnimatorLayer> newLayers);

    // Advances by `seconds` and applies the poses; LateUpdate calls it each frame.
    void Advance(float seconds);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    friend class AnimationSystem;
    enum class PosePart { Transforms, Fields, All };
    // What one track of the playing clip drives.
    struct Target {
        Ref<GameObject> object;
        Transform* tf = nullptr;         // the object's, while it lives (see checkedDestroys)
        Ref<Component> component;        // field tracks only
        const FieldInfo* field = nullptr;  // field tracks only
    };
    struct Playing {
        int state = -1;
        float time = 0;
        bool fresh = true;  // events at time 0 are still due
        std::vector<Target> targets;  // per track of the state's clip
        bool fields = false;          // some target is a field
    };
    void Prepare();
    void Enter(size_t layer, int state);
    void BindField(const AnimationTrack& track, GameObject& object, Target& target);
    void Apply(size_t layer, PosePart part = PosePart::All);
    // Moves every layer's clock by `seconds`, entering next states and collecting
    // the events that are due; true when a layer changed state.
    bool Tick(float seconds, std::vector<std::string>& due);
    void ApplyPose(PosePart part);

    std::vector<Playing> playing;
    const void* preparedFor = nullptr;  // the layer data `playing` was built for
    AnimationSystem* batch = nullptr;     // the engine's, when it has one
    unsigned stagger = 0;                 // spreads level-of-detail frames; 0 until first asked
    // Engine::ObjectsDestroyed() when the targets' plain pointers were last checked.
    unsigned long long checkedDestroys = 0;
};

}  // namespace rt
