// Components that live once for the whole run (managers kept across scene loads), and
// the one instance of a scene's manager.
#pragma once

#include "platform/runtime/core/Engine.h"

namespace rt {

// The first instance to wake keeps its object in the persistent scene; a later copy,
// brought by its scene being loaded again, destroys its own object. Returns whether
// `self` is the kept instance.
template <typename T> bool KeepSingleInstance(T& self, Ref<T>& kept) {
    if (kept && kept.Get() != &self) {
        self.Destroy(&self.gameObject());
        return false;
    }
    kept = &self;
    self.DontDestroyOnLoad(&self.gameObject());
    return true;
}

// The engine's active T in its loaded scenes, kept by the engine until it is destroyed.
template <typename T> T* CachedInstance(Engine& engine) {
    struct Cached {
        Ref<T> instance;
    };
    Ref<T>& kept = engine.Registry<Cached>().instance;
    if (!kept) kept = engine.FindObjectOfType<T>();
    return kept.Get();
}

}  // namespace rt
