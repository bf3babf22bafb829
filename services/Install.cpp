#include "services/Install.h"

#include "platform/runtime/core/Engine.h"

namespace services {
void Install(rt::Engine& engine, const Options& options) {
    RegisterRemoteTypes();
    MainRemoteManager::SetAddresses(engine, options.remote);
}
}  // namespace services
