// The game fixture with the garage's classes registered, and helpers that open the
// garage scene and read its controls.
#pragma once

#include <string>

#include "menu/QX_MainMenuManager.h"
#include "tests/game/GameTest.h"

namespace menu::test {

class GarageTest : public game::test::GameTest {
protected:
    GarageTest();
    // Loads the garage and runs until its manager has started.
    QX_MainMenuManager& OpenGarage();
    // The text of the label under `button` (a path in the scene).
    std::string LabelOf(const std::string& path);
    bool Shown(const std::string& path);
    rt::GameObject& At(const std::string& path);
};

}  // namespace menu::test
