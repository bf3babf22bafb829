/*
 * Runs the small interface helpers on a canvas built from JSON, without a wave scene: a timed
 * toast, a slider's number, a button pressed by an input and a floating points label. The fixture
 * loads the canvas and finds the toast before each test, and the tests then drive the helpers
 * through time steps, slider values and input states. Most checks depend on how much time has run,
 * so the lengths of the runs are part of what is tested.
 */
#include <gtest/gtest.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/presentation/QX_UIPoints.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/Input.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

// A canvas with a toast, a slider with a reader text, and a shortcut button.
const char* kCanvas = R"({
  "objects": [{
    "name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [
      {"name": "Toast", "components": [{"type": "RectTransform"},
         {"type": "QX_UIInfo", "root": "Canvas/Toast/Root", "title": "Canvas/Toast/Root/Title",
          "description": "Canvas/Toast/Root/Description", "activeTime": 2}],
       "children": [{"name": "Root", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}],
         "children": [{"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                      {"name": "Description", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},
      {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": -5, "maxValue": 10}],
       "children": [{"name": "Number", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "QX_SliderTextReader"}]}]},
      {"name": "Shortcut", "components": [{"type": "RectTransform"}, {"type": "Button", "interactable": false},
         {"type": "QX_UIKeyInvoker", "input": "Submit"}]}
    ]
  }]
})";

class Helpers : public GameTest {
protected:
    void SetUp() override {
        engine->scenes().LoadSceneFromJson("Helpers", rt::Json::parse(kCanvas), "helpers.json");
        Run(0.02);
        toast = QX_UIInfo::Instance(*engine);
        ASSERT_NE(toast, nullptr);
    }
    // Relies on the engine's search by name passing over the hidden root, so null means the toast
    // is not showing.
    bool Shown() { return engine->Find("Root") != nullptr; }
    QX_UIInfo* toast = nullptr;
};

// The first toast starts at 0 and ends at 2 seconds. The second starts at 1, yet at 2.1 the first
// one's end hides it too, and it does not come back.
TEST_F(Helpers, OverlappingToastsChangeTextsAtOnceAndTheEarlierOneHidesFirst) {
    EXPECT_FALSE(Shown()) << "hidden when enabled";
    toast->Show("One", "first");
    EXPECT_TRUE(Shown());
    Run(1);
    toast->Show("Two", "second");
    EXPECT_EQ(toast->title->text, "Two");
    EXPECT_EQ(toast->description->text, "second");
    Run(1.1);
    EXPECT_FALSE(Shown()) << "the first sequence's time ran out";
    Run(0.5);
    EXPECT_FALSE(Shown());
    toast->Show("Three", "");
    engine->time().SetScale(0);
    Run(5);
    EXPECT_TRUE(Shown()) << "time scale 0 holds the toast";
    engine->time().SetScale(1);
    // The run of 2.1 seconds also outlasts the 2 seconds of toast Three, whose time stood still at
    // scale 0.
    toast->activeTime = 0;
    toast->Show("Four", "");
    Run(2.1);
    EXPECT_FALSE(Shown());
}

TEST_F(Helpers, AToastWithoutItsTextsShowsNothing) {
    toast->title = nullptr;
    toast->Show("x", "y");
    EXPECT_TRUE(log.Contains("Texts are not found!"));
    EXPECT_FALSE(Shown());
}

// Rounding goes towards the larger number, so -2.5 shows -2, and -0.5 shows 0 without a minus
// sign. All values lie inside the slider's range of -5 to 10 and are not clamped.
TEST_F(Helpers, TheSliderReaderShowsTheValueRoundedUp) {
    rt::Slider* slider = engine->Find("Bar")->GetComponent<rt::Slider>();
    rt::Text* number = engine->Find("Number")->GetComponent<rt::Text>();
    const std::pair<float, const char*> cases[] = {{0.2f, "1"}, {2, "2"}, {-0.5f, "0"}, {-2.5f, "-2"}};
    for (auto [value, shown] : cases) {
        slider->SetValue(value);
        Run(0.02);
        EXPECT_EQ(number->text, shown) << value;
    }
}

TEST_F(Helpers, TheKeyInvokerPressesItsButtonEvenWhenNotInteractable) {
    rt::Button* button = engine->Find("Shortcut")->GetComponent<rt::Button>();
    int clicks = 0;
    button->onClick.AddListener([&](const rt::Value&) { ++clicks; });
    // The input stays down over two runs, so a helper that reacted to the held state would click
    // more than once.
    rt::Input::SetButton(*engine, "Submit", true);
    Run(0.02);
    Run(0.02);
    rt::Input::SetButton(*engine, "Submit", false);
    Run(0.02);
    EXPECT_EQ(clicks, 1) << "once per press";
}

// The label must live past 0.96 seconds and be gone by 1.06. The reference turns false once its
// object is destroyed, so it can be tested safely where a plain pointer could not.
TEST_F(Helpers, APointsLabelShowsItsNumberAndRemovesItself) {
    rt::GameObject* label = engine->Instantiate(engine->templates().Get("QX_UIPoints"), rt::Vec3(0), rt::Quat{1, 0, 0, 0});
    label->SendMessage("Display", -5);
    EXPECT_EQ(label->GetComponentInChildren<rt::Text>()->text, "-5");
    rt::Ref<rt::GameObject> ref(label);
    Run(0.96);
    EXPECT_TRUE(ref);
    Run(0.1);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace game::test
