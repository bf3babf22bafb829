/*
 * Runs a toast as a routine: Show starts ShowNum, which switches the panel on, writes both texts,
 * counts activeTime down by frame deltas and switches the panel off. Dismiss ends that sequence
 * early and has to hide the panel itself, since a stopped routine never reaches its last line.
 * Enabling the component also hides the panel, so it starts out of sight.
 */
#include "game/presentation/QX_UIInfo.h"

#include "platform/localise/Localisation.h"
#include "platform/runtime/core/SingleInstance.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/ui/CanvasGroup.h"
#include "platform/runtime/ui/Text.h"


RT_REFLECT(QX_UIInfo) {
    t.Field("root", &QX_UIInfo::root);
    t.Field("title", &QX_UIInfo::title);
    t.Field("description", &QX_UIInfo::description);
    t.Field("activeTime", &QX_UIInfo::activeTime);
}

QX_UIInfo* QX_UIInfo::Instance(rt::Engine& engine) { return rt::CachedInstance<QX_UIInfo>(engine); }

void QX_UIInfo::ShowNotSaved(rt::Engine& engine, std::string_view textId) {
    if (QX_UIInfo* info = Instance(engine))
        info->Show(rt::Localisation::Text(engine, "NotSavedTitle"), rt::Localisation::Text(engine, textId));
}

void QX_UIInfo::Awake() { animator = GetComponent<rt::Animator>(); }

void QX_UIInfo::OnEnable() { root->gameObject().SetActive(false); }

void QX_UIInfo::Show(std::string titleText, std::string descriptionText) {
    // ShowNum takes its strings by value, so the coroutine owns them for as long as it lives,
    // however short-lived the caller's were.
    StartRoutine(ShowNum(std::move(titleText), std::move(descriptionText)));
}

void QX_UIInfo::Dismiss() {
    StopAllRoutines();
    root->gameObject().SetActive(false);
}

rt::Routine QX_UIInfo::ShowNum(std::string titleText, std::string descriptionText) {
    if (!title || !description) {
        rt::log::Error("Texts are not found!");
        co_return;
    }
    root->gameObject().SetActive(true);
    if (animator) animator->Replay();
    title->text = titleText;
    description->text = descriptionText;
    float remaining = activeTime;
    while (remaining > 0) {
        // With activeTime 2 and frames of 0.5 s this waits four times.
        remaining -= engine().time().delta();
        co_await rt::NextFrame();
    }
    root->gameObject().SetActive(false);
}
