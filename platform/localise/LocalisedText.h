// Keeps the Text on its object in the current language: the text of `id`, set when
// the object is enabled and again whenever the language changes.
#pragma once

#include <string>

#include "platform/runtime/core/Component.h"

namespace rt {

class LocalisedText : public Behaviour {
    RT_TYPE(LocalisedText, Behaviour)
public:
    std::string id;  // an identifier of the localisation files

    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// A language switch for an options panel: shows the current language's own name
// in `label` (a Text on the object or below it) and moves through the languages.
class LanguageChoice : public Behaviour {
    RT_TYPE(LanguageChoice, Behaviour)
public:
    void Next();
    void Previous();
    // Chooses a language by code ("tr"), as a button of a list of languages would.
    void SetLanguage(std::string code);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show();
    void Step(int by);
};

void RegisterLocalisationTypes();

}  // namespace rt
