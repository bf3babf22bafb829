// The developer overlay's editing through the reflection table, its log tail and
// its frame times; drawing is checked in the screenshot tests.
#include "tests/platform/runtime/ui/UiFixture.h"

#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/DevOverlay.h"

namespace rt::test {
namespace {

// A behaviour with maintenance operations, as game components publish them.
class Maintained : public Behaviour {
    RT_TYPE(Maintained, Behaviour)
public:
    int coins = 0;
    std::string note;
    void AddCoins(int amount) { coins += amount; }
    void Erase() { coins = 0; }
    void Note(std::string text) { note = std::move(text); }
    // Takes an object pointer, an argument that typed text cannot supply, so the call must be
    // refused.
    void Open(GameObject*) {}
};

RT_REFLECT(Maintained) {
    t.Method("AddCoins", &Maintained::AddCoins);
    t.Method("Erase", &Maintained::Erase);
    t.Method("Note", &Maintained::Note);
    t.Method("Open", &Maintained::Open);
}

// The engine owns the overlay as one of its systems; `overlay` is a borrowed pointer for calling
// it directly.
class Overlay : public UiTest {
protected:
    Overlay() { overlay = engine.AddSystem(std::make_unique<DevOverlay>(engine)); }
    DevOverlay* overlay = nullptr;
};

TEST_F(Overlay, EditsBasicFieldsAndRejectsValuesThatDoNotFit) {
    auto* text = engine.CreateObject("Label")->AddComponent<Text>();
    const TypeInfo& type = Text::StaticType();
    // All cases edit the same Text in order, so a refused value must leave the result of an
    // earlier edit: "big" comes after 18.5 and fontSize stays 18.5.
    const struct {
        const char* field;
        Json value;
        bool accepted;
    } cases[] = {
        {"text", "Wave 3", true},        {"fontSize", 18.5, true},     {"wrap", false, true},
        {"alignment", "LowerRight", true}, {"color", {1, 0, 0, 1}, true}, {"fontSize", "big", false},
        {"alignment", "Sideways", false}, {"wrap", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const FieldInfo* f = type.FindField(c.field);
        ASSERT_TRUE(f);
        const Json before = f->write(text);
        EXPECT_EQ(DevOverlay::EditField(*text, *f, c.value), c.accepted);
        // Reads the field back as Json: an accepted value must come back in the form it was given,
        // such as the enum name "LowerRight", and a refused one must leave the earlier value.
        EXPECT_EQ(f->write(text), c.accepted ? c.value : before);
    }
    EXPECT_EQ(text->text, "Wave 3");
    EXPECT_EQ(text->alignment, TextAnchor::LowerRight);
}

TEST_F(Overlay, KeepsTheLatestLogLinesAndFrameTimes) {
    // Writes 50 lines more than the tail holds, and the error after them makes 51, so the oldest
    // must be dropped for the size to stay at kLogLines.
    for (size_t i = 0; i < DevOverlay::kLogLines + 50; ++i) log::Info("line {}", i);
    log::Error("the last one");
    for (int i = 0; i < 3; ++i) engine.Frame(0.016);
    ASSERT_EQ(overlay->logTail().size(), DevOverlay::kLogLines);
    EXPECT_EQ(overlay->logTail().back().text, "the last one");
    EXPECT_EQ(overlay->logTail().back().level, LogLevel::Error);
    EXPECT_EQ(overlay->frameTimes().size(), 3u);
    // Frame takes seconds and the overlay keeps milliseconds: 0.016 becomes 16.
    EXPECT_NEAR(overlay->frameTimes().back(), 16, 0.01);
}

TEST_F(Overlay, CallsMethodsWithArgumentsTypedAsText) {
    auto* m = engine.CreateObject("Garage")->AddComponent<Maintained>();
    const TypeInfo& type = Maintained::StaticType();
    // `coins` is the running total after each call on the one component: 0 + 500 = 500, 500 - 20 =
    // 480, then 480 through the refused calls until Erase sets 0. "12abc" shows that a number must
    // fill the whole text. Empty text is refused for AddCoins, which needs a number, but fits
    // Erase, which takes no argument.
    const struct {
        const char* method;
        const char* argument;
        bool called;
        int coins;
    } cases[] = {
        {"AddCoins", "500", true, 500}, {"AddCoins", "-20", true, 480}, {"AddCoins", "lots", false, 480},
        {"AddCoins", "12abc", false, 480}, {"AddCoins", "", false, 480}, {"Erase", "", true, 0},
        {"Note", "hello", true, 0}, {"Open", "Canvas", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.argument);
        const MethodInfo* method = type.FindMethod(c.method);
        ASSERT_TRUE(method);
        EXPECT_EQ(overlay->CallMethod(*m, *method, c.argument), c.called);
        // Checked after refused calls too, so a call that reports false but still changed the
        // total would fail here.
        EXPECT_EQ(m->coins, c.coins);
    }
    EXPECT_EQ(m->note, "hello");
}

}  // namespace
}  // namespace rt::test
