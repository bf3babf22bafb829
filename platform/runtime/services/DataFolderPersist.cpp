#include "platform/runtime/services/DataFolder.h"

namespace rt {

// The desktop's files are lasting as they are written: the store syncs its own
// commits.
void PersistDataFolder(const std::filesystem::path&) {}

}  // namespace rt
