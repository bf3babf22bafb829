#include "platform/runtime/render/AnimationSystem.h"

#include <unordered_map>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/core/Time.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"

namespace rt {

void AnimationSystem::FindCamera() {
    const long long frame = Time::frameCount();
    if (frame == cameraFrame) return;
    cameraFrame = frame;
    const Camera* camera = Camera::main();
    hasCamera = camera != nullptr;
    if (camera) cameraPosition = camera->transform().position();
}

bool AnimationSystem::PoseDue(Animator& a, bool stateChanged) {
    if (a.stagger == 0) a.stagger = ++nextStagger;
    if (stateChanged || !lod) return true;
    FindCamera();
    if (!hasCamera) return true;
    const Vec3 d = a.transform().position() - cameraPosition;
    const float d2 = glm::dot(d, d);
    const unsigned interval = d2 < lodNear * lodNear ? 1 : d2 < lodFar * lodFar ? 2 : 3;
    return (unsigned(Time::frameCount()) + a.stagger) % interval == 0;
}

void AnimationSystem::Queue(Animator& a) { queued.emplace_back(&a); }

void AnimationSystem::AfterLateUpdate() {
    if (queued.empty()) return;
    std::vector<Animator*> list;
    list.reserve(queued.size());
    for (const Ref<Animator>& r : queued)
        if (Animator* a = r.Get()) list.push_back(a);
    queued.clear();

    // One job per hierarchy, its animators in the order they ran.
    std::vector<std::vector<Animator*>> groups;
    std::unordered_map<const Transform*, size_t> groupOf;
    groups.reserve(list.size());
    for (Animator* a : list) {
        auto [it, added] = groupOf.try_emplace(a->transform().root(), groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(a);
    }
    jobs::ParallelFor(groups.size(), 16, [&](size_t g) {
        for (Animator* a : groups[g]) a->ApplyPose(Animator::PosePart::Transforms);
    });
    for (Animator* a : list) a->ApplyPose(Animator::PosePart::Fields);
}

}  // namespace rt
