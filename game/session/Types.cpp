/*
 * Asks for the static type of the settings, waves, vehicles, gameplay manager and player manager
 * in turn, so one call covers the group.
 */
#include "game/session/Types.h"

#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_PlayerVehicles.h"
#include "game/session/QX_Settings.h"
#include "game/session/QX_Waves.h"

namespace game {
void RegisterSessionTypes() {
    QX_Settings::StaticType();
    QX_Waves::StaticType();
    QX_PlayerVehicles::StaticType();
    QX_GamePlayManager::StaticType();
    QX_PlayerManager::StaticType();
}
}  // namespace game
