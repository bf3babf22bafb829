// A floating label that shows a number where points were scored or damage dealt,
// then removes itself. Damage reads as a small white number at the zombie; a
// label told "ShowAsScore" first reads as "+10" in gold above the vehicle. While
// it lives the label rises and, near its end, fades. A new label that lands on a
// living one of the same kind and sign takes it over and shows the sum, so a crowd
// of hits reads as a few totals rather than a pile of digits.
#pragma once

#include <vector>

#include "platform/runtime/core/Component.h"

namespace rt {
class Text;
class Canvas;
class CanvasGroup;
}  // namespace rt

class QX_UIPoints : public rt::Behaviour {
    RT_TYPE(QX_UIPoints, rt::Behaviour)
public:
    float lifeTime = 1;
    float riseSpeed = 1.2f;     // world units per second
    float fadeTime = 0.3f;      // the last seconds of life, in which the label fades out
    float mergeDistance = 2;    // damage labels closer than this (world units) merge
    float damageScale = 0.7f;   // size of damage numbers against score labels
    rt::Color damageColor{1, 1, 1, 1};
    rt::Color scoreColor{1, 0.8f, 0.15f, 1};
    float scoreHeight = 1.5f;   // score labels start this much higher than damage ones

    void Display(int points);
    void ShowAsScore();

    bool isScore() const { return score; }
    // What the label shows, merged labels included.
    int total() const { return shown; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    QX_UIPoints* Overlapping() const;
    void Absorb(QX_UIPoints& older);
    void Restyle();
    void Place();

    std::vector<rt::Ref<rt::Text>> texts;   // every text of the label; the last is drawn on top
    rt::Ref<rt::CanvasGroup> group;
    rt::Ref<rt::Canvas> canvas;
    bool score = false;
    bool displayed = false;
    bool absorbed = false;
    int shown = 0;
    float age = 0;
    float pop = 0;                          // a short swell when a label takes another over
    rt::Vec3 origin{0};                     // where the label was put, before it rose
    rt::Vec3 baseScale{1};
};
