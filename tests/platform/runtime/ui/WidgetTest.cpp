// The widgets' own rules: slider range and whole numbers, button click handlers
// (design-time bindings apart from run-time listeners), override pictures, and a
// menu read from a scene file.
#include "tests/platform/runtime/ui/UiFixture.h"

#include "platform/runtime/core/Log.h"

namespace rt::test {
namespace {

class Widgets : public UiTest {};

TEST_F(Widgets, ASliderKeepsItsValueInRangeAndReportsChanges) {
    auto* slider = engine.CreateObject("Bar")->AddComponent<Slider>();
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](const Value& v) { heard.push_back(v.AsFloat()); });
    slider->SetMaxValue(100);
    // The cases run in order on one slider: 150 is cut to the maximum 100, -5 is raised to 0, and
    // NaN becomes 0. With 87.9 between the two that end at 0, the last one is still a change and
    // gets reported.
    const struct {
        float set, expected;
    } cases[] = {{50, 50}, {150, 100}, {-5, 0}, {87.9f, 87.9f}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << "set " << c.set;
    }
    // Listeners hear the value after clamping, so 100 and 0 appear here and not 150 and -5.
    EXPECT_EQ(heard, (std::vector<float>{50, 100, 0, 87.9f, 0}));

    // Whole numbers round the value; a smaller range pulls it in.
    slider->SetValue(87.9f);
    // Switching to whole numbers rounds the value already held, 87.9 to 88, without another
    // SetValue.
    slider->SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider->value(), 88);
    slider->SetValue(41.4f);
    EXPECT_FLOAT_EQ(slider->value(), 41);
    slider->SetMaxValue(30);
    EXPECT_FLOAT_EQ(slider->value(), 30);
    // The minimum now lies above the maximum of 30, and the minimum wins.
    slider->SetMinValue(35);
    EXPECT_FLOAT_EQ(slider->value(), 35);

    heard.clear();
    slider->SetValue(35);  // no change, no report
    slider->SetValueWithoutNotify(20);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Widgets, TheFillFollowsTheValueInEachDirection) {
    auto* slider = engine.CreateObject("Bar")->AddComponent<Slider>();
    auto* fill = engine.CreateObject("Fill")->AddComponent<RectTransform>();
    slider->fillRect = fill;
    slider->SetMaxValue(4);
    slider->SetValue(1);
    // The value 1 in the range 0 to 4 fills a quarter. A horizontal slider moves the x anchors
    // alone, so y keeps the 0.5 it had.
    EXPECT_EQ(fill->anchorMin, Vec2(0, 0.5f));
    EXPECT_EQ(fill->anchorMax, Vec2(0.25f, 0.5f));
    slider->direction = SliderDirection::TopToBottom;
    // `direction` is a plain field, so assigning it moves nothing until the visuals are updated.
    slider->UpdateVisuals();
    // Filling from the top puts the lower edge at 1 - 0.25 = 0.75. The x anchors still hold 0 and
    // 0.25 from the horizontal layout.
    EXPECT_EQ(fill->anchorMin, Vec2(0, 0.75f));
    EXPECT_EQ(fill->anchorMax, Vec2(0.25f, 1));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
}

TEST_F(Widgets, RemovingListenersKeepsTheDesignTimeBindings) {
    LoadTestCanvas();
    auto* button = Find("Canvas/Panel/Play")->GetComponent<Button>();
    auto* recorder = Find("Canvas")->GetComponent<ClickRecorder>();
    ASSERT_TRUE(button && recorder);
    // The counts below rest on exactly one binding from the scene file, so the test stops here if
    // there are more or fewer.
    ASSERT_EQ(button->onClick.persistentCalls().size(), 1u);

    int runtime = 0;
    button->onClick.AddListener([&](const Value&) { ++runtime; });
    // One click reaches both kinds of handler: the recorder through its binding and the lambda as
    // a run-time listener.
    EXPECT_TRUE(ui->Click(button->gameObject()));
    EXPECT_EQ(recorder->clicks, 1);
    EXPECT_EQ(runtime, 1);

    button->onClick.RemoveAllListeners();
    EXPECT_TRUE(ui->Click(button->gameObject()));
    EXPECT_EQ(recorder->clicks, 2);
    EXPECT_EQ(runtime, 1);
    EXPECT_EQ(button->onClick.persistentCalls().size(), 1u);

    // A copy takes the bindings, pointed at the copy's own objects, but no listeners.
    button->onClick.AddListener([&](const Value&) { ++runtime; });
    GameObject* copy = engine.Instantiate(*Find("Canvas"));
    copy->GetComponentInChildren<Button>()->InvokeClick();
    // `clicks` is not a reflected field, so the copy's recorder counts from 0 although the
    // original stands at 2.
    EXPECT_EQ(copy->GetComponent<ClickRecorder>()->clicks, 1);
    EXPECT_EQ(recorder->clicks, 2);
    EXPECT_EQ(runtime, 1);
}

TEST_F(Widgets, InvokingTheClickHandlersDirectlyIgnoresInteractable) {
    LoadTestCanvas();
    auto* button = Find("Canvas/Panel/Play")->GetComponent<Button>();
    auto* recorder = Find("Canvas")->GetComponent<ClickRecorder>();
    button->interactable = false;
    // Click and Press both check `interactable` and report the refusal with false. InvokeClick
    // below skips that check and runs the handlers.
    EXPECT_FALSE(ui->Click(button->gameObject()));
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(recorder->clicks, 0);
    button->InvokeClick();
    EXPECT_EQ(recorder->clicks, 1);
    // A listener that fails ends that click only.
    button->onClick.AddListener([](const Value&) { throw MissingReference("gone"); });
    // The capture has to exist before the click so that the listener's exception is counted.
    // InvokeClick logs it as an error and returns normally, and the recorder's binding still ran.
    LogCapture log;
    button->InvokeClick();
    EXPECT_EQ(recorder->clicks, 2);
    EXPECT_GE(log.Errors(), 1u);
}

TEST_F(Widgets, TheSceneFileSetsUpTheMenu) {
    LoadTestCanvas();
    auto* slider = Find("Canvas/Panel/Volume")->GetComponent<Slider>();
    auto* recorder = Find("Canvas")->GetComponent<ClickRecorder>();
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_TRUE(slider->wholeNumbers());
    EXPECT_EQ(slider->fillRect.Get(), Find("Canvas/Panel/Volume/Fill Area/Fill")->GetComponent<RectTransform>());
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.7f);  // placed when enabled
    slider->SetValue(3);
    // The list holds the 3 alone, so loading the scene with the value 7 sent no report.
    EXPECT_EQ(recorder->values, std::vector<float>{3});
    // The target graphic is the slider's own image unless set; its colour reads and writes.
    ASSERT_TRUE(slider->targetGraphic);
    EXPECT_EQ(slider->targetGraphic.Get(), slider->GetComponent<Image>());
    // Written through the reference and read back through the component, which shows that both are
    // the same image.
    slider->targetGraphic->color = {1, 0, 0, 1};
    EXPECT_EQ(slider->GetComponent<Image>()->color, (Color{1, 0, 0, 1}));

    auto* label = Find("Canvas/Panel/Play")->GetComponentInChildren<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "PLAY");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
}

TEST_F(Widgets, OverridePicturesMustMatchTheirSize) {
    auto* image = engine.CreateObject("Promo")->AddComponent<Image>();
    // Two pixels of four bytes make the 8 bytes that a 2 x 1 picture needs.
    EXPECT_TRUE(image->SetOverridePicture(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}));
    ASSERT_TRUE(image->overridePicture());
    EXPECT_EQ(image->overridePicture()->width, 2);
    LogCapture log;
    // A 2 x 2 picture needs 16 bytes and gets 3.
    EXPECT_FALSE(image->SetOverridePicture(2, 2, {1, 2, 3}));
    // Zero bytes do match a size of 0 x 0, so this one is refused for being empty.
    EXPECT_FALSE(image->SetOverridePicture(0, 0, {}));
    // The data fits here too, 100000 x 1 x 4 = 400000 bytes, so the width itself is what gets
    // refused.
    EXPECT_FALSE(image->SetOverridePicture(100000, 1, std::vector<uint8_t>(400000)));
    // One error for each refused picture.
    EXPECT_EQ(log.Errors(), 3u);
    EXPECT_EQ(image->overridePicture()->width, 2);  // the good one stays
    image->ClearOverridePicture();
    EXPECT_FALSE(image->overridePicture());
}

}  // namespace
}  // namespace rt::test
