// The services layer's one entry point: registers the component classes of
// services/ (remote settings, ads; consent as it arrives) and hands the engine
// being built the service addresses the command line gave.
#pragma once

#include "services/remote/MainRemoteManager.h"

#include <string>

namespace rt {
class Engine;
}

namespace services {
struct Options {
    RemoteAddresses remote;  // an empty address keeps the scene's
    std::string geoUrl;      // the geolocation service (--geo-url); empty: the development backend
};
void Install(rt::Engine& engine, const Options& options);
}  // namespace services
