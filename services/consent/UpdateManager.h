// The update prompt: when its scene starts, the component compares the game's own
// version with the one the remote settings publish and, when prompts are wanted and
// the published version is newer, shows the popup for the screen's orientation.
// A forced update hides the popup's dismiss controls. OpenLink opens the store page.
//
// Versions compare part by part as numbers separated by dots (1.10 is newer than
// 1.9, 1.5 equals 1.5.0); a version that cannot be read on either side never
// prompts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Reflection.h"

// A version of dotted whole numbers ("1", "1.4", "2.0.13"); nullopt when `text`
// is anything else (empty parts, signs, letters, a part beyond nine digits).
std::optional<std::vector<unsigned>> ParseVersion(std::string_view text);
// <0, 0 or >0 as a is older than, equal to or newer than b; missing parts are 0.
int CompareVersions(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

class UpdateManager : public rt::Behaviour {
    RT_TYPE(UpdateManager, rt::Behaviour)
public:
    bool UpdateActive = false;       // the remote settings ask for update prompts
    bool ForceUpdateActive = false;  // the popup shown is a forced update
    float CurrentVersion = 0;        // the game's version as a number (its first two parts)
    float RemoteVersion = 0;         // the published version as a number
    rt::Ref<rt::GameObject> PortraitShowPopupUpdate;
    rt::Ref<rt::GameObject> PortraitForceUpdateButton;  // shown only with an optional update
    rt::Ref<rt::GameObject> PortraitCloseButton;        // shown only with an optional update
    rt::Ref<rt::GameObject> LandscapeShowPopupUpdate;
    rt::Ref<rt::GameObject> LandscapeForceUpdateButton;
    rt::Ref<rt::GameObject> LandscapeCloseButton;
    std::string UpdateStorelink = "https://deadaxle.example.com/store";

    // Opens UpdateStorelink in the system's link handler.
    void OpenLink();

protected:
    void Start() override;

private:
    void Decide(const rt::Ref<rt::GameObject>& popup, const rt::Ref<rt::GameObject>& laterButton,
                const rt::Ref<rt::GameObject>& closeButton, bool wanted, bool newer, bool force);
};
