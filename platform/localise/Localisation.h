// Localised texts: one file per language, assets/localisation/<code>.json, shaped
// {"language": "English", "texts": {"IDENTIFIER": "text", ...}}. English ("en") is
// the reference: every identifier has its English text, and a text missing from
// another language falls back to it (one warning per identifier and language).
//
// The current language is the stored "Language" key when a file exists for it,
// else the system locale's language (LC_ALL, LC_MESSAGES, LANG), else English.
//
//   label->text = rt::Localisation::Text(engine(), "UPDATE");
//   rt::Localisation::SetLanguage(engine(), "tr");   // stored; OnLanguageChanged is raised
//
// The state belongs to an engine (its assets folder), which code passes (a
// component its engine()); LocalisedText keeps a text widget in the current language.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Event.h"

namespace rt {
class Engine;
}

namespace rt::Localisation {

// The text of `id` in the current language.
std::string Text(Engine& engine, std::string_view id);
// The text of `id` in `language` (English when missing there).
std::string TextIn(Engine& engine, std::string_view language, std::string_view id);

const std::string& Language(Engine& engine);
// Stores "Language" and switches; false, changing nothing, without a file for it.
bool SetLanguage(Engine& engine, std::string_view code);
// The codes of every language file, English first, then by code.
std::vector<std::string> Languages(Engine& engine);
// The language's own name ("Türkçe"), or the code.
std::string LanguageName(Engine& engine, std::string_view code);
// The identifiers of the English file.
std::vector<std::string> Identifiers(Engine& engine);

// The language of a locale such as "de_DE.UTF-8" ("de"); empty for "C", "POSIX" or "".
std::string LocaleLanguage(std::string_view locale);
// The folder the engine reads (its assets folder's localisation/).
std::filesystem::path Folder(Engine& engine);

// Raised after the current language changed.
extern Event<> OnLanguageChanged;

}  // namespace rt::Localisation
