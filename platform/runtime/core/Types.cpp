/*
 * Registers the core classes for reflection through their StaticType(); DataAsset's own reflection
 * body is empty.
 */
#include "platform/runtime/core/Types.h"

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/DataAsset.h"

namespace rt {

RT_REFLECT(DataAsset) {}

void RegisterCoreTypes() {
    Component::StaticType();
    Behaviour::StaticType();
    DataAsset::StaticType();
}

}  // namespace rt
