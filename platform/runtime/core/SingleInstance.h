// Components that live once for the whole run (managers kept across scene loads).
#pragma once

#include "platform/runtime/core/Engine.h"

namespace rt {

// The first instance to wake keeps its object in the persistent scene; a later copy,
// brought by its scene being loaded again, destroys its own object. Returns whether
// `self` is the kept instance.
template <typename T> bool KeepSingleInstance(T& self, Ref<T>& kept) {
    if (kept && kept.Get() != &self) {
        Destroy(&self.gameObject());
        return false;
    }
    kept = &self;
    DontDestroyOnLoad(&self.gameObject());
    return true;
}

}  // namespace rt
