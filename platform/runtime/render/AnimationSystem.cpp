#include "platform/runtime/render/AnimationSystem.h"

#include <algorithm>

#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/Camera.h"

namespace rt {

namespace {
constexpr size_t kSpreadFigures = 128;  // the fewest hierarchies worth spreading over the workers
}  // namespace

void AnimationSystem::FindCamera() {
    const long long frame = engine.time().frameCount;
    if (frame == cameraFrame) return;
    cameraFrame = frame;
    const Camera* camera = Camera::main(engine);
    hasCamera = camera != nullptr;
    if (camera) cameraPosition = camera->transform().position();
}

bool AnimationSystem::PoseDue(Animator& a, bool stateChanged) {
    if (a.stagger == 0) a.stagger = ++nextStagger;
    if (stateChanged || !lod) return true;
    FindCamera();
    if (!hasCamera) return true;
    // The figure's place from its parent's world matrix, without working out the
    // figure's own (the renderer does that, when there is one).
    const Transform& t = a.transform();
    const Vec3 d = (t.parent() ? t.parent()->TransformPoint(t.localPosition()) : t.localPosition()) - cameraPosition;
    const float d2 = glm::dot(d, d);
    const unsigned interval = d2 < lodNear * lodNear ? 1 : d2 < lodFar * lodFar ? 2 : 3;
    return (unsigned(engine.time().frameCount) + a.stagger) % interval == 0;
}

void AnimationSystem::Queue(Animator& a) { queued.emplace_back(&a); }

void AnimationSystem::AfterLateUpdate() {
    if (queued.empty()) return;
    due.clear();
    for (const Ref<Animator>& r : queued)
        if (Animator* a = r.Get()) due.push_back(a);
    queued.clear();

    // One job per hierarchy, its animators in the order they ran: (root, order)
    // sorted, each run of one root a job.
    byRoot.resize(due.size());
    for (size_t i = 0; i < due.size(); ++i) byRoot[i] = {due[i]->transform().root(), uint32_t(i)};
    std::sort(byRoot.begin(), byRoot.end());
    starts.clear();
    for (size_t i = 0; i < byRoot.size(); ++i)
        if (i == 0 || byRoot[i].first != byRoot[i - 1].first) starts.push_back(uint32_t(i));
    starts.push_back(uint32_t(byRoot.size()));
    // A few figures are posed on this thread: waking the workers would cost more.
    const size_t groups = starts.size() - 1;
    jobs::ParallelFor(groups, groups < kSpreadFigures ? groups : 16, [&](size_t g) {
        for (uint32_t i = starts[g]; i < starts[g + 1]; ++i) due[byRoot[i].second]->ApplyPose(Animator::PosePart::Transforms);
    });
    for (Animator* a : due) a->ApplyPose(Animator::PosePart::Fields);
}

}  // namespace rt
