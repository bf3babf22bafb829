/*
 * Gives access to the one shared list of selectable vehicles, loaded by resource name on first use
 * and registered for reflection together with its entries.
 */
#include "game/session/QX_PlayerVehicles.h"

#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/services/Resources.h"

rt::Ref<QX_PlayerVehicles> QX_PlayerVehicles::instance;

RT_REFLECT(QX_PlayerVehicles::SelectablePlayerVehicles) {
    t.Field("vehicle", &QX_PlayerVehicles::SelectablePlayerVehicles::vehicle);
    t.Field("price", &QX_PlayerVehicles::SelectablePlayerVehicles::price);
    t.Field("unlocked", &QX_PlayerVehicles::SelectablePlayerVehicles::unlocked);
    t.Field("displayName", &QX_PlayerVehicles::SelectablePlayerVehicles::displayName);
    t.Field("description", &QX_PlayerVehicles::SelectablePlayerVehicles::description);
}

RT_REFLECT(QX_PlayerVehicles) { t.Field("playerVehicles", &QX_PlayerVehicles::playerVehicles); }

QX_PlayerVehicles* QX_PlayerVehicles::Instance() {
    // Only a loaded asset is kept: while the reference is empty, whether never filled or unloaded
    // since, each call loads again.
    if (!instance) instance = rt::Resources::Load<QX_PlayerVehicles>("QX_PlayerVehicles");
    return instance.Get();
}
