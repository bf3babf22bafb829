/*
 * Keeps labels in step with the current language. Both behaviours listen to OnLanguageChanged only
 * while enabled, and so write their label once on enabling to catch a switch they missed. Stepping
 * through LanguageChoice does not touch the label itself: it changes the language, and the event
 * brings Show.
 */
#include "platform/localise/LocalisedText.h"

#include <algorithm>

#include "platform/localise/Localisation.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/ui/Text.h"

namespace rt {

RT_REFLECT(LocalisedText) {
    t.Field("id", &LocalisedText::id);
    t.Method("Refresh", &LocalisedText::Refresh);
}

RT_REFLECT(LanguageChoice) {
    t.Method("Next", &LanguageChoice::Next);
    t.Method("Previous", &LanguageChoice::Previous);
    t.Method("SetLanguage", &LanguageChoice::SetLanguage);
}

void RegisterLocalisationTypes() {
    LocalisedText::StaticType();
    LanguageChoice::StaticType();
}

void LocalisedText::Refresh() {
    if (Text* label = GetComponent<Text>()) label->text = Localisation::Text(engine(), id);
}

void LocalisedText::OnEnable() {
    Localisation::OnLanguageChanged.Subscribe(this, &LocalisedText::Refresh);
    Refresh();
}

void LocalisedText::OnDisable() { Localisation::OnLanguageChanged.Unsubscribe(this, &LocalisedText::Refresh); }

void LanguageChoice::OnEnable() {
    Localisation::OnLanguageChanged.Subscribe(this, &LanguageChoice::Show);
    Show();
}

void LanguageChoice::OnDisable() { Localisation::OnLanguageChanged.Unsubscribe(this, &LanguageChoice::Show); }

void LanguageChoice::Show() {
    if (Text* label = GetComponentInChildren<Text>(true))
        label->text = Localisation::LanguageName(engine(), Localisation::Language(engine()));
}

void LanguageChoice::Step(int by) {
    const std::vector<std::string> codes = Localisation::Languages(engine());
    if (codes.empty()) return;
    const auto at = std::find(codes.begin(), codes.end(), Localisation::Language(engine()));
    // A current language outside the list, such as English without its file, counts as the first.
    const int index = at == codes.end() ? 0 : int(at - codes.begin());
    const int n = int(codes.size());
    // The double modulo wraps both ways: with en, de, tr, one step back from en is (-1 % 3 + 3) %
    // 3 = 2, so tr.
    Localisation::SetLanguage(engine(), codes[size_t(((index + by) % n + n) % n)]);
}

void LanguageChoice::Next() { Step(1); }
void LanguageChoice::Previous() { Step(-1); }
// An unknown code is refused and logged by Localisation, and the label stays.
void LanguageChoice::SetLanguage(std::string code) { Localisation::SetLanguage(engine(), code); }

}  // namespace rt
