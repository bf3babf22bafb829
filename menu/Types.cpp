/*
 * Gathers the StaticType calls of six menu components in one function, so a caller needs only
 * Types.h and a single call.
 */
#include "menu/Types.h"

#include "menu/QX_MainMenuManager.h"
#include "menu/QX_Options.h"
#include "menu/QX_PlayAudio.h"
#include "menu/QX_SoundtrackManager.h"
#include "menu/RowLayout.h"
#include "menu/ShowroomCamera.h"

namespace menu {
void RegisterMenuTypes() {
    QX_MainMenuManager::StaticType();
    QX_Options::StaticType();
    QX_SoundtrackManager::StaticType();
    QX_PlayAudio::StaticType();
    RowLayout::StaticType();
    ShowroomCamera::StaticType();
}
}  // namespace menu
