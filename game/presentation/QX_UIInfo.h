// The info toast: a panel with a title and a description shown for a fixed time.
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/core/Component.h"

namespace rt {
class CanvasGroup;
class Text;
class Animator;
}  // namespace rt

class QX_UIInfo : public rt::Behaviour {
    RT_TYPE(QX_UIInfo, rt::Behaviour)
public:
    static QX_UIInfo* Instance(rt::Engine& engine);
    // Tells the player that a change could not be stored: the title "NotSavedTitle"
    // and the text `textId` of the localisation tables, in the current language, on
    // the scene's toast (nothing when the scene has none).
    static void ShowNotSaved(rt::Engine& engine, std::string_view textId);

    rt::Ref<rt::CanvasGroup> root;
    rt::Ref<rt::Text> title;
    rt::Ref<rt::Text> description;
    float activeTime = 2;

    void Show(std::string titleText, std::string descriptionText);
    // Puts the toast away before its time (a panel opening over it).
    void Dismiss();
    // The sequence Show starts; callers may also start it themselves.
    rt::Routine ShowNum(std::string titleText, std::string descriptionText);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    rt::Ref<rt::Animator> animator;
};
