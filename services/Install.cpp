#include "services/Install.h"

#include "platform/runtime/core/Engine.h"
#include "services/ads/AdsController.h"

namespace services {
void Install(rt::Engine& engine, const Options& options) {
    RegisterRemoteTypes();
    RegisterAdsTypes();
    MainRemoteManager::SetAddresses(engine, options.remote);
}
}  // namespace services
