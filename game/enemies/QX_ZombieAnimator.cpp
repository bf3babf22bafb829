/*
 * Passes one state name per message to every animator in the list, which Start() fills from the
 * object and its children unless the scene or template has set it.
 */
#include "game/enemies/QX_ZombieAnimator.h"

#include "platform/runtime/render/Animator.h"

RT_REFLECT(QX_ZombieAnimator) {
    t.Field("animator", &QX_ZombieAnimator::animator);
    t.Field("moving", &QX_ZombieAnimator::moving);
    t.Field("attacking", &QX_ZombieAnimator::attacking);
    t.Field("dying", &QX_ZombieAnimator::dying);
    t.Field("hit", &QX_ZombieAnimator::hit);
    t.Field("standingUp", &QX_ZombieAnimator::standingUp);
    // Messages must use these names; the default message names in QX_Enemy, such as WalkingMethod,
    // match none of them.
    t.Method("WalkingAnim", &QX_ZombieAnimator::WalkingAnim);
    t.Method("AttackAnim", &QX_ZombieAnimator::AttackAnim);
    t.Method("DyingAnim", &QX_ZombieAnimator::DyingAnim);
    t.Method("OnHitAnim", &QX_ZombieAnimator::OnHitAnim);
    t.Method("OnStandingUpAnim", &QX_ZombieAnimator::OnStandingUpAnim);
}

void QX_ZombieAnimator::Start() {
    if (!animator.empty()) return;
    for (rt::Animator* a : gameObject().GetComponentsInChildren<rt::Animator>()) animator.emplace_back(a);
}

void QX_ZombieAnimator::PlayAll(const std::string& state) {
    for (auto& a : animator) a->Play(state);
}
