/*
 * Hashes a MaterialKey by texture, its only field, so equal keys hash alike.
 */
#include "platform/runtime/render/RenderFrame.h"

#include <functional>

namespace rt {

size_t MaterialKeyHash::operator()(const MaterialKey& m) const {
    return std::hash<int>()(int(m.texture));
}

}  // namespace rt
