/*
 * Reads an engine's language files on first use and answers lookups of texts by identifier from
 * memory. Functions that take an engine go through Loaded, which fills the State in that engine's
 * registry once and picks the current language. A lookup tries the asked language, then English,
 * and at last gives back the identifier itself. SetLanguage stores the choice and switches before
 * it raises OnLanguageChanged, so listeners that read again get the new texts.
 */
#include "platform/localise/Localisation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/services/PrefsStore.h"

namespace rt::Localisation {

// One event for all engines: it carries no engine, so a listener reads the language again from its
// own.
Event<> OnLanguageChanged;

namespace {

constexpr const char* kEnglish = "en";

struct LanguageFile {
    std::string name;
    std::map<std::string, std::string, std::less<>> texts;
};

// What the current engine has read; filled on first use.
struct State {
    bool loaded = false;
    std::filesystem::path folder;
    std::map<std::string, LanguageFile, std::less<>> languages;
    std::string current = kEnglish;
    std::set<std::string, std::less<>> warned;  // "language/id" already reported
};

std::filesystem::path DefaultFolder(const Engine& engine) { return engine.config().assetsDir / "localisation"; }

// A broken file is reported and left out, so the game goes on in English.
void ReadFile(State& s, const std::filesystem::path& file) {
    const std::string code = file.stem().string();
    try {
        std::ifstream in(file);
        const nlohmann::json doc = nlohmann::json::parse(in);
        LanguageFile lang;
        lang.name = doc.value("language", code);
        for (const auto& [id, text] : doc.at("texts").items()) {
            if (text.is_string()) lang.texts[id] = text.get<std::string>();
            else log::Warning("Localisation: {}: texts/{} is not a text", file.string(), id);
        }
        // Stored only once the whole file has been read: a parse error or a missing "texts" throws
        // before this line and leaves no half-filled language behind.
        s.languages[code] = std::move(lang);
    } catch (const std::exception& e) {
        log::Error("Localisation: {} cannot be read: {}", file.string(), e.what());
    }
}

std::string SystemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // The first variable that is set and not empty decides, even when it names no language:
        // LC_ALL=C with LANG=de_DE.UTF-8 gives "".
        if (value && *value) return LocaleLanguage(value);
    }
    return {};
}

State& Loaded(Engine& engine) {
    State& s = engine.Registry<State>();
    if (s.loaded) return s;
    // Set before reading, so that a missing folder or a broken file is reported once and not tried
    // again at each lookup.
    s.loaded = true;
    s.folder = DefaultFolder(engine);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s.folder, ec))
        if (entry.path().extension() == ".json") ReadFile(s, entry.path());
    if (!s.languages.contains(kEnglish)) log::Error("Localisation: no English texts in {}", s.folder.string());
    const std::string stored = Prefs::GetString(engine, "Language", "");
    const std::string system = SystemLanguage();
    // A stored code without a file is passed over, not erased: with "de" stored but only en.json
    // and tr.json there, LANG=tr_TR.UTF-8 gives "tr".
    if (!stored.empty() && s.languages.contains(stored)) s.current = stored;
    else if (!system.empty() && s.languages.contains(system)) s.current = system;
    else s.current = kEnglish;
    return s;
}

// Null both for an unknown language and for a missing text, so TextIn falls back the same way. An
// empty text counts as found.
const std::string* Find(const State& s, std::string_view language, std::string_view id) {
    const auto lang = s.languages.find(language);
    if (lang == s.languages.end()) return nullptr;
    const auto text = lang->second.texts.find(id);
    return text == lang->second.texts.end() ? nullptr : &text->second;
}

void WarnOnce(State& s, std::string_view language, std::string_view id, std::string_view what) {
    const std::string key = std::string(language) + "/" + std::string(id);
    if (s.warned.insert(key).second) log::Warning("Localisation: {} {}", id, what);
}

}  // namespace

std::string TextIn(Engine& engine, std::string_view language, std::string_view id) {
    State& s = Loaded(engine);
    if (const std::string* text = Find(s, language, id)) return *text;
    if (const std::string* english = Find(s, kEnglish, id)) {
        WarnOnce(s, language, id, fmt::format("has no text in {}; the English one is shown", language));
        return *english;
    }
    WarnOnce(s, kEnglish, id, "has no text in any language");
    return std::string(id);
}

std::string Text(Engine& engine, std::string_view id) { return TextIn(engine, Loaded(engine).current, id); }

const std::string& Language(Engine& engine) { return Loaded(engine).current; }

bool SetLanguage(Engine& engine, std::string_view code) {
    State& s = Loaded(engine);
    if (!s.languages.contains(code)) {
        log::Warning("Localisation: there are no texts for the language \"{}\"", code);
        return false;
    }
    // Stored before the comparison: choosing the language already in use, perhaps taken from the
    // system locale, still fixes it for later starts, without raising the event.
    Prefs::SetString(engine, "Language", code);
    if (s.current == code) return true;
    s.current = std::string(code);
    log::Info("Localisation: language {}", s.current);
    OnLanguageChanged.Raise();
    return true;
}

std::vector<std::string> Languages(Engine& engine) {
    std::vector<std::string> codes;
    for (const auto& [code, file] : Loaded(engine).languages) codes.push_back(code);
    // The map gives the codes sorted; the stable partition lifts English out and keeps the rest in
    // order: de, en, tr becomes en, de, tr.
    std::stable_partition(codes.begin(), codes.end(), [](const std::string& c) { return c == kEnglish; });
    return codes;
}

std::string LanguageName(Engine& engine, std::string_view code) {
    const State& s = Loaded(engine);
    const auto lang = s.languages.find(code);
    return lang == s.languages.end() ? std::string(code) : lang->second.name;
}

std::vector<std::string> Identifiers(Engine& engine) {
    std::vector<std::string> ids;
    const State& s = Loaded(engine);
    if (const auto en = s.languages.find(kEnglish); en != s.languages.end())
        for (const auto& [id, text] : en->second.texts) ids.push_back(id);
    return ids;
}

std::string LocaleLanguage(std::string_view locale) {
    // Without any of these marks the whole string is taken. "sr@latin" gives "sr"; "C.UTF-8" is
    // cut to "C" and so gives "".
    const size_t end = locale.find_first_of("_.@");
    std::string lang(locale.substr(0, end));
    if (lang == "C" || lang == "POSIX") return {};
    for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lang;
}

std::filesystem::path Folder(Engine& engine) { return Loaded(engine).folder; }

}  // namespace rt::Localisation
