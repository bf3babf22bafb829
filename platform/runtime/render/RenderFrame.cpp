#include "platform/runtime/render/RenderFrame.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace rt {

size_t MaterialKeyHash::operator()(const MaterialKey& m) const {
    return std::hash<int>()(int(m.texture));
}

void BuildBatches(const std::vector<DrawItem>& items, std::vector<InstanceData>& instances,
                  std::vector<Batch>& batches) {
    // Sort (key, index) pairs rather than the items themselves: keys are small and
    // the index keeps the sort stable.
    std::vector<std::pair<uint64_t, uint32_t>> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = {(uint64_t(items[i].mesh) << 32) | items[i].material, uint32_t(i)};
    std::sort(order.begin(), order.end());

    instances.clear();
    instances.reserve(items.size());
    batches.clear();
    for (const auto& [key, index] : order) {
        const DrawItem& item = items[index];
        if (batches.empty() || batches.back().mesh != item.mesh || batches.back().material != item.material)
            batches.push_back({item.mesh, item.material, uint32_t(instances.size()), 0});
        instances.push_back(item.instance);
        ++batches.back().count;
    }
}

}  // namespace rt
