/*
 * Rebuilds the list of arrows after the frame's updates and then matches a pool of image objects
 * to it. Place does the geometry in screen pixels, and LateUpdate converts the result to canvas
 * units and anchors. Images are created on demand and hidden rather than destroyed when fewer are
 * needed, so an image belongs to a position in the list and not to a particular zombie.
 */
#include "game/presentation/OffscreenArrows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/InterfacePictures.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/UiSystem.h"

RT_REFLECT(OffscreenArrows) {
    t.Field("maxZombies", &OffscreenArrows::maxZombies);
    t.Field("margin", &OffscreenArrows::margin);
    t.Field("size", &OffscreenArrows::size);
    t.Field("aimHeight", &OffscreenArrows::aimHeight);
    t.Field("directions", &OffscreenArrows::directions);
    t.Field("fill", &OffscreenArrows::fill);
    t.Field("rim", &OffscreenArrows::rim);
}

namespace {
constexpr float kTurn = std::numbers::pi_v<float> * 2;
}

std::optional<OffscreenArrows::Placement> OffscreenArrows::Place(rt::Vec3 screen, rt::Vec2 screenSize, float inset) {
    const bool inFront = screen.z > 0;
    if (inFront && screen.x >= 0 && screen.y >= 0 && screen.x <= screenSize.x && screen.y <= screenSize.y) return std::nullopt;
    const rt::Vec2 middle = screenSize * 0.5f;
    rt::Vec2 d = rt::Vec2(screen) - middle;
    // Behind the camera the projection comes out mirrored through the middle.
    if (!inFront) d = -d;
    if (glm::length(d) < 1e-3f) d = {0, -1};  // straight behind: point down, towards the camera's back
    // Half the size of the inset rectangle, kept at 1 or more so that a large inset on a tiny
    // screen cannot turn it negative.
    const rt::Vec2 half = glm::max(middle - rt::Vec2(inset), rt::Vec2(1));
    // How far d must be scaled to reach a side edge, and below, the top or bottom one. The smaller
    // factor is the edge met first; a direction parallel to an edge gets a huge factor and never
    // picks it.
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    const rt::Vec2 edge = tx <= ty ? rt::Vec2(d.x > 0 ? 1 : -1, 0) : rt::Vec2(0, d.y > 0 ? 1 : -1);
    // On a 1920 by 1080 screen with inset 44, a point in front at (2500, 540) gives d = (1540, 0)
    // and half = (916, 496), so the arrow sits at (1876, 540) with angle 0 on the right edge.
    return Placement{middle + d * std::min(tx, ty), std::atan2(d.y, d.x), edge};
}

void OffscreenArrows::Awake() {
    // At least 4 pictures, which also keeps the modulo in LateUpdate away from zero.
    const int steps = std::max(directions, 4);
    pictures.clear();
    for (int i = 0; i < steps; ++i) pictures.push_back(pictures::Arrow(64, kTurn * float(i) / float(steps), fill, rim));
}

// Grows the pool up to the index asked for. The result can be null if the image has been destroyed
// since, so the caller checks it.
rt::Image* OffscreenArrows::ArrowAt(size_t index) {
    while (arrows.size() <= index) {
        rt::GameObject* o = engine().CreateObject("Arrow", gameObject().scene());
        o->layer = gameObject().layer;
        o->transform().SetParent(&transform(), false);
        o->AddComponent<rt::RectTransform>()->pivot = {0.5f, 0.5f};
        auto* image = o->AddComponent<rt::Image>();
        image->raycastTarget = false;
        arrows.emplace_back(image);
    }
    return arrows[index].Get();
}

void OffscreenArrows::LateUpdate() {
    current.clear();
    const rt::Camera* camera = rt::Camera::main(engine());
    // The wave's own count rules out a big horde without listing it every frame.
    const QX_WaveManager* wave = QX_WaveManager::Instance(engine());
    const bool many = wave && wave->totalEnemies - wave->killedEnemies > maxZombies;
    const std::vector<QX_Enemy*> living = camera && !many ? QX_Enemy::Living(engine()) : std::vector<QX_Enemy*>{};
    // Counted again from the real list, since without a wave manager the check above lets any
    // number through.
    if (!living.empty() && int(living.size()) <= maxZombies) {
        const rt::Canvas* canvas = GetComponentInParent<rt::Canvas>();
        const rt::UiSystem* ui = engine().GetSystem<rt::UiSystem>();
        const float scale = canvas && ui ? std::max(ui->ScaleFactorOf(*canvas), 1e-3f) : 1;
        for (QX_Enemy* zombie : living) {
            const rt::Vec3 aim = zombie->transform().position() + rt::math::Up * aimHeight;
            const rt::Vec2 screen = rt::Camera::ScreenSize(engine());
            // Place works in pixels, so the margin is scaled up here and the position divided back
            // below: at scale 2, a margin of 44 is 88 pixels.
            const auto placed = Place(camera->WorldToScreenPoint(aim), screen, margin * scale);
            if (placed)
                current.push_back({placed->position / scale, placed->angle, placed->edge,
                                   placed->position / glm::max(screen, rt::Vec2(1)), &zombie->gameObject()});
        }
    }
    // Runs over the longer of the two lists, so that leftover arrows from earlier frames are
    // hidden too.
    for (size_t i = 0; i < std::max(current.size(), arrows.size()); ++i) {
        if (i >= current.size()) {
            if (arrows[i]) arrows[i]->gameObject().SetActive(false);
            continue;
        }
        rt::Image* image = ArrowAt(i);
        if (!image) continue;
        const Shown& s = current[i];
        float turns = s.angle / kTurn;
        // Brings the angle into one full turn: straight down is -0.25 turns, becomes 0.75, and
        // with 32 pictures selects number 24.
        turns -= std::floor(turns);
        // Rounding can reach the picture count itself, just below a full turn; the modulo wraps
        // that to picture 0.
        const size_t step = size_t(std::lround(turns * float(pictures.size()))) % pictures.size();
        image->SetOverridePicture(pictures[step]);
        // Anchored on its edge, kept off the corners, so that it stays on the
        // screen when the screen changes shape before the next placement.
        auto* r = image->gameObject().GetComponent<rt::RectTransform>();
        const rt::Vec2 along = glm::clamp(s.along, rt::Vec2(0.1f), rt::Vec2(0.9f));
        if (s.edge.x != 0) {
            r->anchorMin = r->anchorMax = {s.edge.x > 0 ? 1.0f : 0.0f, along.y};
            // The offset points inwards: -margin from the right edge, +margin from the left.
            r->anchoredPosition = {-s.edge.x * margin, 0};
        } else {
            r->anchorMin = r->anchorMax = {along.x, s.edge.y > 0 ? 1.0f : 0.0f};
            r->anchoredPosition = {0, -s.edge.y * margin};
        }
        r->sizeDelta = {size, size};
        image->gameObject().SetActive(true);
    }
}
