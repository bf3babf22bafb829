// The narrow door to the engine's lifecycle steps, for the engine's own parts only:
// GameObject, Behaviour and the scene and template loaders (platform/runtime/core).
// Components and systems use the engine's public interface and the free functions
// instead: Instantiate/Destroy, a behaviour's StartRoutine/Invoke, SetActive and
// enabled. Only sources in platform/runtime/core include this header.
#pragma once

#include "platform/runtime/core/Engine.h"

namespace rt {

class EngineAccess {
public:
    static GameObject* NewObject(Engine& e, std::string name, Scene* scene, bool asTemplate) {
        return e.NewObject(std::move(name), scene, asTemplate);
    }
    static GameObject* CopyForLoad(Engine& e, GameObject& original, Transform* parent, Scene* scene, bool asTemplate) {
        return e.CopyForLoad(original, parent, scene, asTemplate);
    }
    static void OnComponentAdded(Engine& e, GameObject& o, Component& c) { e.OnComponentAdded(o, c); }
    static void OnActiveChanged(Engine& e, GameObject& o, bool was) { e.OnActiveChanged(o, was); }
    static void OnEnabledChanged(Engine& e, Behaviour& b) { e.OnEnabledChanged(b); }
    static void Activate(Engine& e, GameObject& root) { e.Activate(root); }
    static RoutineHandle StartRoutine(Engine& e, Behaviour& owner, Routine routine) {
        return e.StartRoutine(owner, std::move(routine));
    }
    static void StopRoutine(Engine& e, const RoutineHandle& r) { e.StopRoutine(r); }
    static void StopRoutines(Engine& e, Behaviour& owner) { e.StopRoutines(owner); }
    static void Invoke(Engine& e, Behaviour& owner, const std::string& method, float delay, float repeat) {
        e.Invoke(owner, method, delay, repeat);
    }
    static void CancelInvoke(Engine& e, Behaviour& owner, const std::string* method) { e.CancelInvoke(owner, method); }
    static bool IsInvoking(const Engine& e, const Behaviour& owner, const std::string* method) {
        return e.IsInvoking(owner, method);
    }
    static void DestroySceneObjects(Engine& e, Scene& scene) { e.DestroySceneObjects(scene); }
};

}  // namespace rt
