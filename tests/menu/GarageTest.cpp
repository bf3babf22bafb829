/*
 * Opens the garage scene and finds its objects by path; a missing manager or object throws, so
 * callers can use the returned references without checking for null.
 */
#include "tests/menu/GarageTest.h"

#include <gtest/gtest.h>

#include "menu/Types.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/ui/Text.h"

namespace menu::test {

GarageTest::GarageTest() { RegisterMenuTypes(); }

QX_MainMenuManager& GarageTest::OpenGarage() {
    LoadScene("Level_MainMenu");
    Run(0.04);
    QX_MainMenuManager* garage = QX_MainMenuManager::Instance(*engine);
    if (!garage) throw std::runtime_error("the garage scene has no QX_MainMenuManager");
    return *garage;
}

rt::GameObject& GarageTest::At(const std::string& path) {
    rt::GameObject* o = rt::FindObjectByPath(*engine, path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

std::string GarageTest::LabelOf(const std::string& path) {
    return At(path).GetComponentInChildren<rt::Text>(true)->text;
}

// Active in the hierarchy, not just itself: a control inside a closed panel counts as hidden.
bool GarageTest::Shown(const std::string& path) { return At(path).activeInHierarchy(); }

}  // namespace menu::test
