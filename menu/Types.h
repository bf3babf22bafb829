// Registers the garage's reflected classes.
#pragma once

namespace menu {
void RegisterMenuTypes();
}
