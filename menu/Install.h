// The garage layer's one entry point: registers the component classes of menu/
// and adds the garage's play control to the autopilot's way of starting.
#pragma once

namespace rt {
class Engine;
}

namespace menu {
void Install(rt::Engine& engine);
// The campaign (--campaign): the autopilot goes back to the garage after every
// wave, spends its coins there by the campaign's rule (menu/CampaignShop.h) and
// plays the next wave, until the last one is won; then the engine quits.
void InstallCampaign(rt::Engine& engine);
}
