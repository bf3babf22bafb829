// The animators' poses of a frame, applied together after the LateUpdate pass.
// Each animator advances its clock, changes state and sends its events in its own
// LateUpdate as before; writing the sampled pose into its child transforms waits
// until every LateUpdate has run and is then spread over the job workers (see
// core/Jobs.h), one job per hierarchy, so no two jobs touch the same transforms;
// a frame with only a few hierarchies to pose keeps to the main thread.
// Field tracks write through the reflection table and stay on the main thread, in
// the order the animators ran. The pose is a function of the animator's own state,
// so a run is the same with the workers on or off.
//
// Level of detail: an animator far from the main camera has its pose applied on
// every second frame beyond lodNear and every third beyond lodFar (staggered, so
// each frame carries a share), always on a frame its state changed. Its clock
// and events keep every frame, so only the picture of a figure a few pixels tall
// lags by a frame or two; nothing in play reads the bones of a distant zombie.
//
// Engines without this system (code-built test engines) apply poses at once.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Math.h"

namespace rt {

class Animator;
class Transform;

class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine(engine) {}

    bool lod = true;
    float lodNear = 35;  // metres from the main camera
    float lodFar = 70;

    // From Animator::LateUpdate: whether this frame's pose is due (level of detail),
    // and the hand-over of a due pose.
    bool PoseDue(Animator& animator, bool stateChanged);
    void Queue(Animator& animator);

    void AfterLateUpdate() override;

private:
    void FindCamera();

    Engine& engine;
    std::vector<Ref<Animator>> queued;
    // A frame's hand-over, kept between frames so that a horde's does not allocate.
    std::vector<Animator*> due;
    std::vector<std::pair<const Transform*, uint32_t>> byRoot;  // (root, place in `due`)
    std::vector<uint32_t> starts;                               // of each root's run in byRoot
    long long cameraFrame = -1;
    bool hasCamera = false;
    Vec3 cameraPosition{0};
    unsigned nextStagger = 0;
};

}  // namespace rt
