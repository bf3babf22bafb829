// The lenient JSON reader on a table of documents.
#include "platform/runtime/services/JsonReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace rt {
namespace {

// Runs ReadJson over two tables of documents, one that must be read and one that must be refused.
// Settings and Wheel are reflected records holding plain members, a nested record, a list of
// records and a list of ints; nearly all their defaults are neither zero nor empty, so a member
// left alone can be told from one that was cleared. A readable case edits a default Settings into
// the expected record, compares whole records and then the warnings. A refused case checks a part
// of the error and that the record kept its earlier content.
struct Wheel {
    RT_RECORD(Wheel)
    float radius = 0.4f;
    int count = 4;
    bool operator==(const Wheel&) const = default;
};
RT_REFLECT(Wheel) {
    t.Field("radius", &Wheel::radius);
    t.Field("count", &Wheel::count);
}

struct Settings {
    RT_RECORD(Settings)
    int coins = 100;
    float speed = 1.5f;
    std::string name = "default";
    bool sound = true;
    Wheel front;
    std::vector<Wheel> spares;
    std::vector<int> prices{10, 20};
    bool operator==(const Settings&) const = default;
};
RT_REFLECT(Settings) {
    t.Field("coins", &Settings::coins);
    t.Field("speed", &Settings::speed);
    t.Field("name", &Settings::name);
    t.Field("sound", &Settings::sound);
    t.Field("front", &Settings::front);
    t.Field("spares", &Settings::spares);
    t.Field("prices", &Settings::prices);
}

// The object counts as the first level, so only depth - 1 lists go inside it: Nested(3) gives
// {"a":[[]]}. The depth must be at least 1, since 0 would ask for a string of size_t(-1)
// characters.
std::string Nested(int depth) {  // an object whose member nests `depth` levels in all
    return "{\"a\":" + std::string(size_t(depth - 1), '[') + std::string(size_t(depth - 1), ']') + "}";
}

TEST(JsonReader, DocumentsIntoRecords) {
    struct Case {
        std::string name;
        std::string text;
        std::function<void(Settings&)> expect;  // edits the defaults into the expected record
        std::vector<std::string> warnings;      // a part of each warning
    };
    // A list that is present replaces the default one even when some elements fail: a bad element
    // keeps its place with its type's own default. So [-5000000000, 1.5, 30] gives {0, 0, 30}, and
    // the 7 among the spares becomes Wheel{0.4, 4}. An element can also warn twice, as 1e400 in
    // prices does: once for its range and once for not being a whole number.
    const Case cases[] = {
        {"empty object keeps every default", "{}", [](Settings&) {}, {}},
        {"absent members keep defaults", R"({"coins": 5})", [](Settings& s) { s.coins = 5; }, {}},
        {"names are case-sensitive; unknown members are ignored", R"({"Coins": 5, "extra": {"deep": [1, 2]}})",
         [](Settings&) {}, {}},
        {"every kind",
         R"({"coins": -7, "speed": 2, "name": "Zo\u00eb", "sound": false, "front": {"radius": 0.5}, "prices": []})",
         [](Settings& s) {
             s.coins = -7, s.speed = 2, s.name = "Zo\xc3\xab", s.sound = false, s.front.radius = 0.5f, s.prices = {};
         },
         {}},
        {"members of another type keep defaults", R"({"coins": "5", "speed": true, "name": 3, "sound": 1, "front": [1]})",
         [](Settings&) {},
         {"coins: expected a whole number", "speed: expected a number", "name: expected a text",
          "sound: expected true or false", "front: expected an object"}},
        {"numbers that do not fit keep defaults, never wrap",
         R"({"coins": 5000000000, "speed": 1e39, "prices": [-5000000000, 1.5, 30]})",
         [](Settings& s) { s.prices = {0, 0, 30}; },
         {"coins: number 5000000000 does not fit", "speed: number", "prices[0]", "prices[1]"}},
        {"numbers beyond every type", R"({"speed": 1e400, "coins": -1e400, "prices": [1, 1e400]})",
         [](Settings& s) { s.prices = {1, 0}; },
         {"speed: number 1e400 is out of range", "coins: number -1e400 is out of range", "prices[1]: number 1e400",
          "prices[1]: expected a whole number"}},
        {"nested record keeps its own defaults", R"({"front": {"count": "x", "radius": 0.25}})",
         [](Settings& s) { s.front.radius = 0.25f; }, {"front.count: expected a whole number"}},
        {"arrays of records", R"({"spares": [{"radius": 1}, {"count": 2}, 7]})",
         [](Settings& s) { s.spares = {{1.0f, 4}, {0.4f, 2}, {}}; }, {"spares[2]: expected an object"}},
        {"the deepest document allowed", Nested(64), [](Settings&) {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings read;
        const auto result = ReadJson(c.text, read, "test.json");
        ASSERT_TRUE(result) << result.error;
        Settings expected;
        c.expect(expected);
        EXPECT_TRUE(read == expected);
        // The exact count catches surplus warnings, which the search below would miss because it
        // only looks for each expected part, in whatever order.
        ASSERT_EQ(result.warnings.size(), c.warnings.size()) << ::testing::PrintToString(result.warnings);
        for (const auto& part : c.warnings)
            EXPECT_TRUE(std::any_of(result.warnings.begin(), result.warnings.end(),
                                    [&](const std::string& w) { return w.find(part) != std::string::npos; }))
                << part << " in " << ::testing::PrintToString(result.warnings);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        for (const auto& w : result.warnings) EXPECT_EQ(w.rfind("test.json: ", 0), 0u) << w;
    }
}

TEST(JsonReader, UnreadableDocumentsAreErrorsAndTouchNothing) {
    struct Case {
        std::string name;
        std::string text;
        std::string error;
        // An empty initializer keeps the default limits, whose depth is 64. The first value bounds
        // the size and the second the depth: {16, 64} refuses a text of 30 bytes, and {1024, 1}
        // refuses an object inside the outer one.
        JsonLimits limits;
    };
    // The byte in the UTF-8 message counts from 0: {"name": " takes bytes 0 to 9, so the bad one
    // is byte 10. The escaped surrogate is plain ASCII in the document, so it gets past a check of
    // the raw bytes and has to be caught when the escape is decoded.
    const Case cases[] = {
        {"a list", "[1, 2]", "a list, not an object", {}},
        {"a text", R"("coins")", "not an object", {}},
        {"a number", "42", "not an object", {}},
        {"null", "null", "not an object", {}},
        {"nothing", "", "parse error", {}},
        {"broken", R"({"coins": 5, "speed": })", "parse error", {}},
        {"two documents", R"({"coins": 5} {})", "parse error", {}},
        {"a bad byte", "{\"name\": \"\xff\"}", "UTF-8 (byte 10)", {}},
        {"an overlong form", "{\"name\": \"\xc0\xaf\"}", "UTF-8", {}},
        {"a surrogate", "{\"name\": \"\xed\xa0\x80\"}", "UTF-8", {}},
        {"a cut sequence", "{\"name\": \"\xe2\x82", "UTF-8", {}},
        {"an escaped lone surrogate", R"({"name": "\ud800"})", "surrogate", {}},
        {"one level too deep", Nested(65), "deeper than 64", {}},
        {"100,000 levels deep", Nested(100000), "deeper than 64", {}},
        {"too large", R"({"name": "a long enough text"})", "more than 16", {16, 64}},
        {"too deep for a low limit", R"({"front": {"radius": 1}})", "deeper than 1", {1024, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings read;
        // With 1 instead of the default 100, a record that was reset to its defaults fails the
        // comparison as surely as one that took the 5 from the broken document.
        read.coins = 1;
        const auto result = ReadJson(c.text, read, "test.json", c.limits);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        Settings expected;
        expected.coins = 1;
        EXPECT_TRUE(read == expected);
    }
}

}  // namespace
}  // namespace rt
