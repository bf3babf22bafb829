// Registers the core's reflected classes (call before loading content).
#pragma once

namespace rt {
void RegisterCoreTypes();
}
