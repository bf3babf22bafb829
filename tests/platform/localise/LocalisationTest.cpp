// The game's localisation files and the choice of language, on the real assets.
#include "platform/localise/Localisation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/localise/LocalisedText.h"
#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
#include "services/consent/Notify.h"
#include "tests/support/PartEngine.h"

namespace {

const std::filesystem::path kAssets = DEADAXLE_ASSETS_DIR;

// Gives each test its own data folder and an environment in which LANG can be set freely. The
// engine is optional because tests build it themselves, some only after preparing assets or LANG,
// and one test builds it several times.
class Localise : public ::testing::Test {
protected:
    void SetUp() override {
        rt::RegisterCoreTypes();
        rt::RegisterUiTypes();
        rt::RegisterLocalisationTypes();
        std::string pattern = (std::filesystem::temp_directory_path() / "deadaxle-localise-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real path afterwards. A failure here keeps the test body from running.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dataDir = pattern;
        // Copied into a string, because the pointer from getenv may no longer be valid once a test
        // calls setenv.
        if (const char* v = std::getenv("LANG")) savedLang = v;
        // By the usual locale rules these two take precedence over LANG. With both gone, a value
        // set in LANG is the one that counts.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
    }
    void TearDown() override {
        engine.reset();  // its store with it
        if (savedLang) setenv("LANG", savedLang->c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // The data folder stays the same from call to call, so a test that needs an empty store has to
    // clear it.
    void NewEngine(const std::filesystem::path& assets = kAssets) {
        rt::test::BuildPartEngine(engine, {.dataDir = dataDir, .assetsDir = assets});
    }

    std::filesystem::path dataDir;
    std::optional<std::string> savedLang;
    std::optional<rt::Engine> engine;
};

TEST_F(Localise, EveryLanguageHasEveryIdentifierAndTheVocabularyIsComplete) {
    NewEngine();
    const std::vector<std::string> ids = rt::Localisation::Identifiers(*engine);
    const std::set<std::string> english(ids.begin(), ids.end());
    for (int id = 0; id < kWordIDCount; ++id)
        EXPECT_TRUE(english.contains(WordIDName(WordIDs(id)))) << WordIDName(WordIDs(id));

    const std::vector<std::string> languages = rt::Localisation::Languages(*engine);
    for (const char* required : {"en", "tr", "de", "es", "fr"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), required), languages.end()) << required;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "localisation")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in);
        // Needed before the lookups below: reading a missing key from a const document with [] is
        // not allowed. The same holds for the check on each identifier.
        ASSERT_TRUE(doc.contains("language") && doc.contains("texts"));
        for (const std::string& id : ids) {
            ASSERT_TRUE(doc["texts"].contains(id)) << id;
            EXPECT_TRUE(doc["texts"][id].is_string() && !doc["texts"][id].get<std::string>().empty()) << id;
        }
        // Together with the loop above this proves the sets equal. With identifiers A and B, a
        // file with A and C fails in the loop, while one with A, B and C passes it and fails here
        // with 3 against 2.
        EXPECT_EQ(doc["texts"].size(), ids.size()) << "no identifier beyond the English ones";
    }
}

// Every identifier a scene or template names has its English text.
TEST_F(Localise, EveryTextTheContentNamesExists) {
    NewEngine();
    const std::vector<std::string> ids = rt::Localisation::Identifiers(*engine);
    const std::set<std::string> known(ids.begin(), ids.end());
    int seen = 0;
    // A std::function, so that the lambda can call itself by name through the captured reference.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                            const std::string& file) {
        // The object test must come first, because value() throws on anything else. A node without
        // an id yields an empty string, which is then looked up like any other.
        if (j.is_object() && j.value("type", "") == "LocalisedText") {
            ++seen;
            EXPECT_TRUE(known.contains(j.value("id", ""))) << file << ": " << j.value("id", "");
        }
        // Goes on even below a match, since a node can hold others.
        if (j.is_structured())
            for (const auto& child : j) walk(child, file);
    };
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::directory_iterator(kAssets / folder)) {
            std::ifstream in(entry.path());
            walk(nlohmann::json::parse(in), entry.path().filename().string());
        }
    // Without this the test would also pass if the walk never recognised a single node.
    EXPECT_GT(seen, 0);
}

TEST_F(Localise, TheLanguageIsTheStoredOneElseTheSystemsElseEnglish) {
    struct Case {
        const char* stored;  // nullptr: none
        const char* lang;    // LANG
        const char* expected;
    };
    // A stored language wins if the game has it; "xx" is not one, so LANG decides. Only the part
    // before the underscore, dot or at sign counts: "es_ES@euro" gives "es". "C" and "ja_JP.UTF-8"
    // match no language of the game and end at English.
    const Case cases[] = {
        {"tr", "de_DE.UTF-8", "tr"}, {nullptr, "de_DE.UTF-8", "de"}, {nullptr, "fr", "fr"},
        {"xx", "es_ES@euro", "es"},  {nullptr, "C", "en"},          {nullptr, "ja_JP.UTF-8", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "-") + " " + c.lang);
        setenv("LANG", c.lang, 1);
        NewEngine();  // it reads the choice on first use
        // The store's folder is shared by all cases, so the "tr" of the first one could otherwise
        // decide the second.
        rt::Prefs::DeleteAll(*engine);
        if (c.stored) rt::Prefs::SetString(*engine, "Language", c.stored);
        EXPECT_EQ(rt::Localisation::Language(*engine), c.expected);
    }
}

TEST_F(Localise, AMissingTextFallsBackToEnglishWithOneWarningPerIdentifier) {
    const std::filesystem::path assets = dataDir / "assets";
    std::filesystem::create_directories(assets / "localisation");
    // A is in both languages, B only in English and C in neither, which gives one identifier for
    // each step of the fallback.
    std::ofstream(assets / "localisation" / "en.json") << R"({"language": "English", "texts": {"A": "a", "B": "b"}})";
    std::ofstream(assets / "localisation" / "de.json") << R"({"language": "Deutsch", "texts": {"A": "ä"}})";
    std::ofstream(assets / "localisation" / "xx.json") << R"({"language": )";  // broken: left out
    // Created before the engine, so that a report made while the files are loaded is captured too.
    rt::LogCapture log;
    NewEngine(assets);
    EXPECT_EQ(rt::Localisation::Languages(*engine), (std::vector<std::string>{"en", "de"}));
    EXPECT_TRUE(log.Contains("xx.json"));
    ASSERT_TRUE(rt::Localisation::SetLanguage(*engine, "de"));
    EXPECT_EQ(rt::Prefs::GetString(*engine, "Language"), "de");
    EXPECT_EQ(rt::Localisation::Text(*engine, "A"), "ä");
    EXPECT_EQ(rt::Localisation::Text(*engine, "B"), "b");
    // B and C are each asked for twice, so that the counts below show the warning is not repeated.
    // With no text anywhere, the identifier itself is returned.
    EXPECT_EQ(rt::Localisation::Text(*engine, "B"), "b");
    EXPECT_EQ(rt::Localisation::Text(*engine, "C"), "C");
    EXPECT_EQ(rt::Localisation::Text(*engine, "C"), "C");
    EXPECT_EQ(log.Count("B has no text in de"), 1u);
    EXPECT_EQ(log.Count("C has no text in any language"), 1u);
    // An unknown language is refused and the current one stays.
    EXPECT_FALSE(rt::Localisation::SetLanguage(*engine, "fr"));
    EXPECT_EQ(rt::Localisation::Language(*engine), "de");
}

TEST_F(Localise, LabelsAndTheLanguageChoiceFollowTheLanguage) {
    NewEngine();
    // Stored before the first lookup, so LANG has no say in this test.
    rt::Prefs::SetString(*engine, "Language", "en");
    rt::GameObject* label = engine->CreateObject("Label");
    auto* text = label->AddComponent<rt::Text>();
    label->AddComponent<rt::LocalisedText>()->id = "UPDATE";
    rt::GameObject* choice = engine->CreateObject("Name");
    auto* name = choice->AddComponent<rt::Text>();
    auto* languages = choice->AddComponent<rt::LanguageChoice>();
    // LocalisedText reads its id in OnEnable: enable it again now that the id is set.
    label->SetActive(false);
    label->SetActive(true);
    EXPECT_EQ(text->text, "UPDATE");
    EXPECT_EQ(name->text, "English");
    // The label sits on another object and is not enabled again, so the change has to reach it
    // while it is active.
    languages->SetLanguage("tr");
    EXPECT_EQ(text->text, "GÜNCELLE");
    EXPECT_EQ(name->text, "Türkçe");
    const std::vector<std::string> all = rt::Localisation::Languages(*engine);
    // As many steps as there are languages lead back to the start: with five, the fifth step lands
    // on "tr" again.
    for (size_t i = 0; i < all.size(); ++i) languages->Next();
    EXPECT_EQ(rt::Localisation::Language(*engine), "tr") << "Next goes round";
    // One step back has to land on another language, so at least two are needed.
    languages->Previous();
    EXPECT_NE(rt::Localisation::Language(*engine), "tr");
}

}  // namespace
