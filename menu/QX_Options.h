// The options panel: the master volume (kept in the store), one of three graphics
// quality levels, the chosen level's image marked, and the camera shake switch
// (kept in the store; its image tinted and its "On" or "Off" child shown). Used by
// the garage's options panel and by the wave's pause panel.
#pragma once

#include "game/session/QX_QualityOptions.h"
#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Event.h"

namespace rt {
class Image;
class Slider;
}  // namespace rt

class QX_Options : public rt::Behaviour {
    RT_TYPE(QX_Options, rt::Behaviour)
public:
    using QualityOptions = QX_QualityOptions;
    using OptionsChanged = rt::Event<>;

    // Each image's object is named "Low", "Medium" or "High".
    rt::Ref<rt::Image> low;
    rt::Ref<rt::Image> med;
    rt::Ref<rt::Image> high;
    rt::Color onColor{0, 1, 0, 1};
    rt::Color offColor{0.5f, 0.5f, 0.5f, 1};
    rt::Ref<rt::Slider> masterVolume;  // 0..1
    rt::Ref<rt::Image> cameraShake;    // optional; its children "On" and "Off" tell the state
    rt::Ref<rt::Image> cameraDistance; // optional; its children "Near", "Normal" and "Far" tell the choice

    // Raised after a volume, quality or camera shake change.
    static OptionsChanged OnOptionsChanged;

    void SetMasterVolume(rt::GameObject* slider);
    void SetQuality(rt::GameObject* toggle);
    void ToggleCameraShake();
    void CycleCameraDistance();

protected:
    void OnEnable() override;
    void Start() override;

private:
    void Tint(rt::Image* chosen);
    void ShowCameraShake();
    void ShowCameraDistance();
};
