/*
 * Reflects the shortcut under its own type, without adding fields.
 */
#include "game/presentation/QX_UIKeyInvoker.h"

RT_REFLECT(QX_UIKeyInvoker) {}
