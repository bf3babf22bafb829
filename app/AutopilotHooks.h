// Tells the autopilot what to chase in this game (the living zombies) and how a
// player moves on: the garage's play control, the control bound to the session's
// StartGame, and on the result panel next after a win, restart after a loss.
#pragma once

void InstallAutopilotHooks();
