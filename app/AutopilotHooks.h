// Tells the autopilot what to chase in this game (the living zombies) and how a
// player starts a wave (the control bound to the session's StartGame).
#pragma once

void InstallAutopilotHooks();
