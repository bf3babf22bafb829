#include "menu/Install.h"

namespace menu {
void Install(rt::Engine& engine) { (void)engine; }
}  // namespace menu
