/*
 * Builds the object trees for the test network's full-screen creative and its banner. Both start
 * from a canvas made by KeptCanvas and are filled in by the small helpers above them, and clicks
 * leave through the callback passed in. No state is kept here: the caller holds the returned
 * objects, updates the countdown, offers the close control and destroys the root when the ad
 * leaves.
 */
#include "platform/ads/TestCreative.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/PanelSelection.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/Text.h"

namespace ads {
namespace {

rt::GameObject* Child(rt::GameObject& parent, const std::string& name) {
    rt::GameObject* o = parent.engine().CreateObject(name);
    o->transform().SetParent(&parent.transform(), false);
    return o;
}

// Adds the RectTransform itself, so it is called once for an object. Equal anchors pin the object
// to one point with `size` as its extent; anchors that differ stretch it between them.
rt::RectTransform* Place(rt::GameObject& o, rt::Vec2 anchorMin, rt::Vec2 anchorMax, rt::Vec2 pivot, rt::Vec2 position,
                         rt::Vec2 size) {
    auto* r = o.AddComponent<rt::RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

// `position` is the offset from the parent's centre, with y pointing up.
rt::Text* Label(rt::GameObject& parent, const std::string& name, const std::string& text, float size, rt::Vec2 position,
                rt::Vec2 box, bool bold = false) {
    rt::GameObject* o = Child(parent, name);
    Place(*o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* t = o->AddComponent<rt::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = rt::TextAnchor::MiddleCenter;
    t->bold = bold;
    return t;
}

rt::Button* MakeButton(rt::GameObject& o, rt::Color colour, std::function<void()> onClick) {
    auto* image = o.AddComponent<rt::Image>();
    image->color = colour;
    image->cornerRadius = 8;
    auto* button = o.AddComponent<rt::Button>();
    button->targetGraphic = image;
    // The listener owns the callback and drops the event's value, so callers pass a plain
    // function.
    button->onClick.AddListener([onClick = std::move(onClick)](const rt::Value&) { onClick(); });
    return button;
}

rt::GameObject* KeptCanvas(rt::Engine& engine, const std::string& name, int sortingOrder, bool scaled) {
    rt::GameObject* root = engine.CreateObject(name);
    // Scene loads leave this object alone, so whoever asked for it has to destroy it.
    engine.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<rt::Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->scaleWithScreenSize = scaled;
    return root;
}

}  // namespace

FullScreenCreative BuildFullScreenCreative(rt::Engine& engine, AdFormat format, const std::string& unitId, std::function<void()> onClose) {
    FullScreenCreative out;
    rt::GameObject* root = KeptCanvas(engine, "TestAd", kCreativeSortingOrder, true);
    out.root = root;
    // The backdrop takes every hit, so the game under the advertisement gets none.
    rt::GameObject* back = Child(*root, "Backdrop");
    back->AddComponent<rt::Image>()->color = {0.05f, 0.06f, 0.09f, 0.96f};

    rt::GameObject* card = Child(*root, "Creative");
    // The three labels fit this height without touching: from the centre, the title covers 70 to
    // 230, the format -45 to 45 and the unit id -140 to -80, inside the card's -320 to 320.
    Place(*card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1100, 640});
    auto* cardImage = card->AddComponent<rt::Image>();
    cardImage->color = {0.93f, 0.72f, 0.16f, 1};
    cardImage->cornerRadius = 24;
    Label(*card, "Label", "Test ad", 120, {0, 150}, {1000, 160}, true)->color = {0.1f, 0.1f, 0.12f, 1};
    Label(*card, "Format", AdFormatName(format), 64, {0, 0}, {1000, 90})->color = {0.1f, 0.1f, 0.12f, 1};
    Label(*card, "UnitId", unitId.empty() ? std::string("(no unit id)") : unitId, 40, {0, -110}, {1000, 60})->color =
        {0.2f, 0.2f, 0.24f, 1};

    // Empty until the network's first tick writes the seconds. It hangs on the root, covering -430
    // to -370, just under the card's lower edge at -320.
    out.countdown = Label(*root, "Countdown", "", 36, {0, -400}, {1200, 60});
    out.countdown->color = {0.85f, 0.85f, 0.9f, 1};

    rt::GameObject* close = Child(*root, "Close");
    // Anchor and pivot are both the top right corner, so the offset leaves a margin of 40 units on
    // each side.
    Place(*close, {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {200, 90});
    MakeButton(*close, {0.9f, 0.9f, 0.92f, 1}, std::move(onClose));
    Label(*close, "Text", "Close", 40, {0, 0}, {200, 90}, true)->color = {0.1f, 0.1f, 0.12f, 1};
    // The network's Tick activates it after closeAfter seconds.
    close->SetActive(false);
    out.close = close;
    // A popup to the keys and the controller as well: Enter, A and the shortcut keys
    // reach nothing behind the advertisement (the next wave's start, the result
    // panel's controls); the close control takes the selection once it is offered,
    // and closing hands the selection back to what had it.
    root->SetActive(false);
    auto* panel = root->AddComponent<rt::PanelSelection>();
    // Filled in while the root is inactive, so the activation below finds both settings in place.
    panel->modal = true;
    panel->selectOnShow = close->GetComponent<rt::Button>();
    root->SetActive(true);
    return out;
}

rt::GameObject* BuildBannerView(rt::Engine& engine, const std::string& unitId, AdSize size, AdPosition position, std::function<void()> onTap) {
    // One canvas unit is one pixel here: a banner has the size it was asked for.
    rt::GameObject* root = KeptCanvas(engine, "TestBanner", kBannerSortingOrder, false);
    rt::GameObject* banner = Child(*root, "Banner");
    // Serves as anchor and pivot together: 1 holds the banner's top to the top edge, 0 its bottom
    // to the bottom edge, so it lies inside the screen either way.
    const float y = position == AdPosition::Top ? 1.0f : 0.0f;
    // At full width the anchors span the canvas and the size adds 0 to it, so size.width plays no
    // part.
    if (size.fullWidth)
        Place(*banner, {0, y}, {1, y}, {0.5f, y}, {0, 0}, {0, float(size.height)});
    else
        Place(*banner, {0.5f, y}, {0.5f, y}, {0.5f, y}, {0, 0}, {float(size.width), float(size.height)});
    // Squares the corners that MakeButton rounded.
    MakeButton(*banner, {0.16f, 0.55f, 0.86f, 1}, std::move(onTap))->gameObject().GetComponent<rt::Image>()->cornerRadius = 0;
    // A banner 250 high gets 28, one 50 high gets 18.
    const float font = size.height >= 200 ? 28 : 18;
    auto* label = Label(*banner, "Label", "Test ad · " + unitId, font, {0, 0}, {0, 0});
    label->gameObject().GetComponent<rt::RectTransform>()->Stretch();
    label->color = rt::Color::White();
    return root;
}

}  // namespace ads
