// What pointer and touch presses reach, and keyboard and controller navigation.
#include <SDL.h>

#include "tests/platform/runtime/ui/UiFixture.h"

namespace rt::test {
namespace {

class Pointer : public UiTest {
protected:
    // Two overlapping buttons: Back (drawn first) and Front (drawn over it, offset right).
    void SetUp() override {
        canvas = MakeCanvas();
        back = MakeButton(canvas->gameObject(), "Back", {0, 0}, {200, 100}, &backClicks);
        front = MakeButton(canvas->gameObject(), "Front", {100, 0}, {200, 100}, &frontClicks);
    }
    Canvas* canvas = nullptr;
    Button* back = nullptr;
    Button* front = nullptr;
    int backClicks = 0, frontClicks = 0;
};

// On screen Back spans x 300..500 and Front 400..600, both y 250..350.
const Vec2 kOverlap{450, 300};
const Vec2 kBackOnly{330, 300};

TEST_F(Pointer, HitsGoToTheTopmostControl) {
    EXPECT_TRUE(ui->ClickAt(kOverlap));
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    EXPECT_TRUE(ui->ClickAt(kBackOnly));
    EXPECT_EQ(backClicks, 1);
    EXPECT_FALSE(ui->ClickAt({10, 10}));  // nothing there
}

TEST_F(Pointer, AControlThatDoesNotReactStillCoversWhatIsBelow) {
    front->interactable = false;
    EXPECT_FALSE(ui->ClickAt(kOverlap));
    EXPECT_EQ(backClicks + frontClicks, 0);
    // A graphic that takes no hits lets them through.
    front->GetComponent<Image>()->raycastTarget = false;
    EXPECT_TRUE(ui->ClickAt(kOverlap));
    EXPECT_EQ(backClicks, 1);
}

TEST_F(Pointer, CanvasGroupsBlockOrLetHitsThrough) {
    // A full-screen popup over both buttons, under a canvas group.
    GameObject* popup = MakeRect(canvas->gameObject(), "Popup", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    popup->AddComponent<Image>();
    auto* group = popup->AddComponent<CanvasGroup>();
    EXPECT_FALSE(ui->ClickAt(kOverlap));
    EXPECT_FALSE(ui->ClickAt(kBackOnly));
    EXPECT_EQ(backClicks + frontClicks, 0);

    group->blocksRaycasts = false;
    EXPECT_TRUE(ui->ClickAt(kOverlap));
    EXPECT_EQ(frontClicks, 1);

    // Hidden, the popup is not there at all.
    group->blocksRaycasts = true;
    popup->SetActive(false);
    EXPECT_TRUE(ui->ClickAt(kBackOnly));
    EXPECT_EQ(backClicks, 1);
}

TEST_F(Pointer, NonInteractableGroupsSilenceTheirControls) {
    auto* group = front->gameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(front->IsInteractable());
    EXPECT_FALSE(ui->ClickAt(kOverlap));
    // ...unless a group below ignores its parents.
    Button* inner = MakeButton(front->gameObject(), "Inner", {0, 0}, {20, 20}, &frontClicks);
    EXPECT_FALSE(inner->IsInteractable());
    inner->gameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_TRUE(ui->ClickAt(ui->ScreenRect(inner->gameObject())->center()));
    EXPECT_EQ(frontClicks, 1);
}

TEST_F(Pointer, HigherCanvasesAreOnTop) {
    Canvas* top = MakeCanvas({800, 600}, 5);
    int topClicks = 0;
    MakeButton(top->gameObject(), "Cover", {0, 0}, {800, 600}, &topClicks);
    EXPECT_TRUE(ui->ClickAt(kOverlap));
    EXPECT_EQ(topClicks, 1);
    top->sortingOrder = -1;
    EXPECT_TRUE(ui->ClickAt(kOverlap));
    EXPECT_EQ(frontClicks, 1);
}

TEST_F(Pointer, AClickNeedsTheReleaseOnTheControlItWentDownOn) {
    ui->PointerDown(kOverlap, 1);
    EXPECT_FALSE(ui->PointerUp({10, 10}, 1));  // dragged off
    ui->PointerDown(kOverlap, 1);
    EXPECT_FALSE(ui->PointerUp(kBackOnly, 1));  // released on another control
    EXPECT_EQ(backClicks + frontClicks, 0);
    // Two fingers at once, each its own press.
    ui->PointerDown(kOverlap, 1);
    ui->PointerDown(kBackOnly, 2);
    EXPECT_TRUE(ui->PointerUp(kBackOnly, 2));
    EXPECT_TRUE(ui->PointerUp(kOverlap, 1));
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(frontClicks, 1);
    // Click(object) aims at the object's centre through the same hit test: Back's
    // centre lies on Front's edge, so Front takes it, and covers it when it does not react.
    EXPECT_TRUE(ui->Click(back->gameObject()));
    EXPECT_EQ(frontClicks, 2);
    EXPECT_EQ(backClicks, 1);
    front->interactable = false;
    EXPECT_FALSE(ui->Click(back->gameObject()));
}

TEST_F(Pointer, AControlIsHeldWhileItsFingerStaysDownAndTouchIsRemembered) {
    EXPECT_FALSE(ui->TouchControlsWanted());
    ui->PointerDown(kBackOnly, 3);
    EXPECT_TRUE(ui->IsHeld(*back));
    EXPECT_FALSE(ui->IsHeld(*front));
    EXPECT_TRUE(ui->TouchControlsWanted()) << "a finger went down";
    ui->PointerMove({10, 10}, 3);
    EXPECT_TRUE(ui->IsHeld(*back)) << "a finger that slides off still holds";
    ui->PointerDown(kOverlap, 4);
    EXPECT_TRUE(ui->IsHeld(*front)) << "two fingers, two held controls";
    ui->PointerUp({10, 10}, 3);
    EXPECT_FALSE(ui->IsHeld(*back));
    ui->PointerUp(kOverlap, 4);
    EXPECT_FALSE(ui->IsHeld(*front));

    ui->ClickAt(kOverlap);
    EXPECT_TRUE(ui->TouchControlsWanted()) << "a scripted click is no device";
    ui->PointerDown(kOverlap, UiSystem::kMousePointer);
    ui->PointerUp(kOverlap, UiSystem::kMousePointer);
    EXPECT_FALSE(ui->TouchControlsWanted()) << "the mouse came after the finger";
    ui->PointerDown(kOverlap, 1);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The window's own keys (a screenshot, the overlay, Alt+Enter) are no driving.
    for (const SDL_Keycode windowKey : {SDLK_F12, SDLK_F1, SDLK_LALT, SDLK_RCTRL}) {
        e.key.keysym.sym = windowKey;
        ui->HandleEvent(e);
        EXPECT_TRUE(ui->TouchControlsWanted()) << SDL_GetKeyName(windowKey) << " hid the touch controls";
    }
    e.key.keysym.sym = SDLK_w;
    ui->HandleEvent(e);
    EXPECT_FALSE(ui->TouchControlsWanted()) << "a key came after the finger";
    ui->ForceTouchControls(true);
    EXPECT_TRUE(ui->TouchControlsWanted());
}

TEST_F(Pointer, DraggingASliderFollowsThePointer) {
    GameObject* bar = MakeRect(canvas->gameObject(), "Bar", {0, -200}, {400, 40});
    bar->AddComponent<Image>();
    auto* slider = bar->AddComponent<Slider>();
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // The bar spans x 200..600 on screen.
    ui->PointerDown({300, 500});
    EXPECT_FLOAT_EQ(slider->value(), 3);  // 2.5 rounded
    ui->PointerMove({560, 480});
    EXPECT_FLOAT_EQ(slider->value(), 9);
    ui->PointerMove({900, 480});
    EXPECT_FLOAT_EQ(slider->value(), 10);
    ui->PointerUp({900, 480});
    ui->PointerMove({200, 480});  // released: no more dragging
    EXPECT_FLOAT_EQ(slider->value(), 10);
}

TEST_F(Pointer, KeysAndControllersMoveBetweenControlsAndPress) {
    // A column of three buttons, the middle one not interactable, and a slider.
    Canvas* menu = MakeCanvas({800, 600}, 10);
    int clicks[3] = {0, 0, 0};
    Button* b[3];
    for (int i = 0; i < 3; ++i) b[i] = MakeButton(menu->gameObject(), "B" + std::to_string(i), {0, 150.0f - 100 * i}, {200, 60}, &clicks[i]);
    b[1]->interactable = false;
    GameObject* bar = MakeRect(menu->gameObject(), "Volume", {0, -250}, {300, 30});
    auto* slider = bar->AddComponent<Slider>();
    canvas->SetEnabled(false);  // only the menu

    ui->Navigate(UiSystem::Direction::Down);  // nothing selected: the top control
    EXPECT_EQ(ui->selected(), b[0]);
    ui->Navigate(UiSystem::Direction::Down);  // skips the one that does not react
    EXPECT_EQ(ui->selected(), b[2]);
    ui->Submit();
    EXPECT_EQ(clicks[2], 1);
    ui->Navigate(UiSystem::Direction::Down);
    EXPECT_EQ(ui->selected(), slider);
    ui->Navigate(UiSystem::Direction::Right);  // a selected slider steps its value
    EXPECT_NEAR(slider->value(), 0.1f, 1e-6f);
    ui->Navigate(UiSystem::Direction::Up);
    EXPECT_EQ(ui->selected(), b[2]);
    ui->Navigate(UiSystem::Direction::Up);
    EXPECT_EQ(ui->selected(), b[0]);
    ui->Navigate(UiSystem::Direction::Up);  // nothing further up
    EXPECT_EQ(ui->selected(), b[0]);

    b[0]->interactable = false;
    ui->Submit();  // submit respects interactable
    EXPECT_EQ(clicks[0], 0);
}

TEST_F(Pointer, WindowEventsBecomeClicksTouchesAndNavigation) {
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ui->HandleEvent(e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 450, 300);
    mouse(SDL_MOUSEBUTTONUP, 450, 300);
    EXPECT_EQ(frontClicks, 1);

    // Touches come in fractions of the screen.
    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ui->HandleEvent(e);
    };
    finger(SDL_FINGERDOWN, 330.0f / 800, 0.5f);
    finger(SDL_FINGERUP, 330.0f / 800, 0.5f);
    EXPECT_EQ(backClicks, 1);

    auto key = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        ui->HandleEvent(e);
    };
    key(SDLK_RETURN);  // nothing selected by keys yet: no press
    EXPECT_EQ(backClicks + frontClicks, 2);
    key(SDLK_TAB);
    ASSERT_NE(ui->selected(), nullptr);
    key(SDLK_RIGHT);
    EXPECT_EQ(ui->selected(), front);
    key(SDLK_RETURN);
    EXPECT_EQ(frontClicks, 2);
    key(SDLK_ESCAPE);  // the game's Cancel: panels close on it, the selection stays
    EXPECT_EQ(ui->selected(), front);
}

}  // namespace
}  // namespace rt::test
