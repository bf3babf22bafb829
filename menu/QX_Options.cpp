/*
 * Connects the options panel to the stored master volume, the engine's quality level and the
 * comfort settings. Start applies the stored volume to the listener, while OnEnable brings the
 * images and the slider in line with the current settings each time the panel is enabled. The four
 * public handlers change a setting, update what the panel shows where needed, and raise
 * OnOptionsChanged last, so that listeners already read the new state.
 */
#include "menu/QX_Options.h"

#include <cstdlib>
#include <utility>

#include "game/session/ComfortOptions.h"
#include "game/session/QX_Settings.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/audio/AudioListener.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Slider.h"

// Static, so one subscription hears the changes made on whichever options panel is in use.
QX_Options::OptionsChanged QX_Options::OnOptionsChanged;

// The strings are the names the members are registered under. Renaming a member in C++ does not
// change them, and whatever looks a member up by name depends on them.
RT_REFLECT(QX_Options) {
    t.Field("low", &QX_Options::low);
    t.Field("med", &QX_Options::med);
    t.Field("high", &QX_Options::high);
    t.Field("onColor", &QX_Options::onColor);
    t.Field("offColor", &QX_Options::offColor);
    t.Field("masterVolume", &QX_Options::masterVolume);
    t.Field("cameraShake", &QX_Options::cameraShake);
    t.Field("cameraDistance", &QX_Options::cameraDistance);
    t.Method("SetMasterVolume", &QX_Options::SetMasterVolume);
    t.Method("SetQuality", &QX_Options::SetQuality);
    t.Method("ToggleCameraShake", &QX_Options::ToggleCameraShake);
    t.Method("CycleCameraDistance", &QX_Options::CycleCameraDistance);
}

namespace {
constexpr const char* kMasterVolume = "MasterVolume";
}

// Puts the stored volume into effect without the panel's slider being touched; with nothing stored
// it is 1, full volume.
void QX_Options::Start() { rt::AudioListener::SetVolume(engine(), rt::Prefs::GetFloat(engine(), kMasterVolume, 1)); }

void QX_Options::OnEnable() {
    // The image of the quality table's level that runs now; between the table's
    // levels (one set by --quality), the nearest, the lower on a tie.
    const QualityOptions& levels = QX_Settings::Instance()->mobileQualityOptions;
    const int now = rt::Quality::level(engine());
    rt::Image* nearest = nullptr;
    int distance = 0;
    for (auto [index, image] : {std::pair{levels.lowIndex, low.Get()}, std::pair{levels.medIndex, med.Get()},
                                std::pair{levels.highIndex, high.Get()}}) {
        const int d = std::abs(now - index);
        // The strict comparison keeps the earlier candidate on a tie: with levels 1, 3 and 5 and
        // level 2 running, low and med are both 1 away and low stays. This gives the lower level
        // only while the table ascends.
        if (!nearest || d < distance) {
            nearest = image;
            distance = d;
        }
    }
    Tint(nearest);
    // Without a notification: showing the panel changes nothing.
    masterVolume->SetValueWithoutNotify(rt::Prefs::GetFloat(engine(), kMasterVolume, 1));
    ShowCameraShake();
    ShowCameraDistance();
}

// All three are reset before one is marked, so no earlier choice stays lit.
void QX_Options::Tint(rt::Image* chosen) {
    low->color = offColor;
    high->color = offColor;
    med->color = offColor;
    rt::Ref<rt::Image>(chosen)->color = onColor;
}

// Takes the slider's object rather than a number and reads the value from it. The value is stored
// first and the listener set from the store, as in Start.
void QX_Options::SetMasterVolume(rt::GameObject* slider) {
    if (!slider) throw rt::MissingReference("SetMasterVolume needs the volume slider");
    rt::Slider& s = *rt::Ref<rt::Slider>(slider->GetComponent<rt::Slider>());
    rt::Prefs::SetFloat(engine(), kMasterVolume, s.value());
    rt::AudioListener::SetVolume(engine(), rt::Prefs::GetFloat(engine(), kMasterVolume, 1));
    OnOptionsChanged.Raise();
}

void QX_Options::SetQuality(rt::GameObject* toggle) {
    if (!toggle) throw rt::MissingReference("SetQuality needs the pressed image");
    Tint(toggle->GetComponent<rt::Image>());
    const QualityOptions& levels = QX_Settings::Instance()->mobileQualityOptions;
    // The object's name picks the level, so renaming an image's object breaks its button. Any
    // other name leaves the level as it is.
    if (toggle->name == "Low") rt::Quality::SetLevel(engine(), levels.lowIndex);
    else if (toggle->name == "Medium") rt::Quality::SetLevel(engine(), levels.medIndex);
    else if (toggle->name == "High") rt::Quality::SetLevel(engine(), levels.highIndex);
    OnOptionsChanged.Raise();
}

void QX_Options::ToggleCameraShake() {
    comfort::SetCameraShake(engine(), !comfort::CameraShake(engine()));
    ShowCameraShake();
    OnOptionsChanged.Raise();
}

void QX_Options::CycleCameraDistance() {
    comfort::CycleCameraDistance(engine());
    ShowCameraDistance();
    OnOptionsChanged.Raise();
}

// Shows the one child named after the current distance and hides the other two; children with
// other names are left alone.
void QX_Options::ShowCameraDistance() {
    if (!cameraDistance) return;
    static constexpr const char* kNames[] = {"Near", "Normal", "Far"};
    // The enum's value is the index, so its order must stay Near, Normal, Far, starting at 0.
    const char* shown = kNames[int(comfort::GetCameraDistance(engine()))];
    for (rt::Transform* child : cameraDistance->transform().children()) {
        const std::string& name = child->gameObject().name;
        if (name == "Near" || name == "Normal" || name == "Far") child->gameObject().SetActive(name == shown);
    }
}

// Does nothing for a panel without the switch, so ToggleCameraShake works there too.
void QX_Options::ShowCameraShake() {
    if (!cameraShake) return;
    const bool on = comfort::CameraShake(engine());
    cameraShake->color = on ? onColor : offColor;
    for (rt::Transform* child : cameraShake->transform().children()) {
        if (child->gameObject().name == "On") child->gameObject().SetActive(on);
        else if (child->gameObject().name == "Off") child->gameObject().SetActive(!on);
    }
}
