// Shared pieces of the interface tests: an engine with the interface system on a
// screen of a chosen size, a component that records clicks, and builders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/CanvasGroup.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/PortraitRect.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/Slider.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt::test {

// Counts design-time calls bound to it in scene files.
class ClickRecorder : public Behaviour {
    RT_TYPE(ClickRecorder, Behaviour)
public:
    int clicks = 0;
    std::vector<float> values;
    void Clicked() { ++clicks; }
    void ValueChanged(float v) { values.push_back(v); }
};

// Gives every interface test a fresh engine with a UiSystem on an 800x600 screen, plus helpers
// that load the test scene or build canvases, rects and buttons in code. With the default
// reference resolution equal to the screen size, positions and sizes in a test are also screen
// pixels.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        RegisterCoreTypes();
        RegisterUiTypes();
        // The test scene carries a ClickRecorder, so its type is touched here, before a scene can
        // be loaded.
        ClickRecorder::StaticType();
        ui = engine.AddSystem(std::make_unique<UiSystem>(engine));
        ui->SetScreenSize({800, 600});
    }

    void LoadTestCanvas() {
        engine.scenes().LoadSceneFromJson("TestCanvas", ReadJsonFile(DEADAXLE_TEST_DATA_DIR "/TestCanvas.json"),
                                          "TestCanvas.json");
    }
    // Splits the path at its first slash: for "Canvas/Panel/Title" the engine looks up "Canvas"
    // and that object's transform looks up "Panel/Title". A path without a slash is a lookup of
    // the root alone. The result is null when either part is not found.
    GameObject* Find(const std::string& path) {
        const size_t slash = path.find('/');
        GameObject* root = engine.Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }

    Canvas* MakeCanvas(Vec2 reference = {800, 600}, int order = 0) {
        auto* c = engine.CreateObject("Canvas")->AddComponent<Canvas>();
        c->referenceResolution = reference;
        c->sortingOrder = order;
        return c;
    }
    // A child with a rect at the given anchors (centred pivot) and size.
    GameObject* MakeRect(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                         Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetParent(&parent.transform(), false);
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->anchoredPosition = position;
        // The size comes on top of the span between the anchors. With equal anchors it is the
        // whole size; with anchors {0, 0} and {1, 1} a size of {0, 0} fills the parent.
        r->sizeDelta = size;
        return o;
    }
    // The Image gives the button an area that pointer hits can land on. The listener keeps the raw
    // counter pointer, so the counter must outlive the last click.
    Button* MakeButton(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, int* clicks) {
        GameObject* o = MakeRect(parent, name, position, size);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([clicks](const Value&) { ++*clicks; });
        return b;
    }

    Engine engine;
    // Owned by the engine, which took it over in AddSystem.
    UiSystem* ui = nullptr;
};

}  // namespace rt::test
