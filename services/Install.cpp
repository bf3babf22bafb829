/*
 * Registers the service component classes group by group, setting each service address only after
 * the group that uses it is registered.
 */
#include "services/Install.h"

#include "platform/runtime/core/Engine.h"
#include "services/ads/AdsController.h"
#include "services/consent/GDPR.h"

namespace services {
void Install(rt::Engine& engine, const Options& options) {
    RegisterRemoteTypes();
    RegisterAdsTypes();
    MainRemoteManager::SetAddresses(engine, options.remote);
    RegisterConsentTypes();
    GDPR::SetGeolocationUrl(engine, options.geoUrl);
}
}  // namespace services
