/*
 * Registers the presentation components with the reflection system in one call, by asking one
 * class after another for its StaticType and dropping the result, as the calls are made for their
 * effect alone.
 */
#include "game/presentation/Types.h"

#include "game/presentation/CountDownDisplay.h"
#include "game/presentation/DamageEdge.h"
#include "game/presentation/OffscreenArrows.h"
#include "game/presentation/PlayerMarker.h"
#include "game/presentation/QX_Camera.h"
#include "game/presentation/QX_SliderTextReader.h"
#include "game/presentation/QX_UIHealth.h"
#include "game/presentation/QX_UIDoubleCoins.h"
#include "game/presentation/QX_UIInfo.h"
#include "game/presentation/QX_UIKeyInvoker.h"
#include "game/presentation/QX_UIManager.h"
#include "game/presentation/QX_UIPoints.h"
#include "game/presentation/QX_VehicleWear.h"
#include "game/presentation/TouchDrivingControls.h"

namespace game {
// A class is registered here only by its own line, so a new component needs both its header above
// and a call in this list.
void RegisterPresentationTypes() {
    QX_UIInfo::StaticType();
    QX_UIPoints::StaticType();
    QX_UIKeyInvoker::StaticType();
    QX_SliderTextReader::StaticType();
    QX_Camera::StaticType();
    QX_UIManager::StaticType();
    QX_UIHealth::StaticType();
    CountDownDisplay::StaticType();
    TouchDrivingControls::StaticType();
    QX_UIDoubleCoins::StaticType();
    QX_VehicleWear::StaticType();
    DamageEdge::StaticType();
    OffscreenArrows::StaticType();
    PlayerMarker::StaticType();
}
}  // namespace game
