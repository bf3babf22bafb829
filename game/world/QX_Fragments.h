// One piece of a breakable structure: it hangs frozen in place until something
// other than another piece strikes it, then falls free under physics for good.
// Pieces sit on the "Fragment" layer, so a falling piece landing on its
// neighbours leaves them standing.
#pragma once

#include "platform/runtime/core/Component.h"

namespace rt {
class Rigidbody;
}

class QX_Fragments : public rt::Behaviour {
    RT_TYPE(QX_Fragments, rt::Behaviour)
public:
    static constexpr float kMinimumSpeed = 0.05f;  // slower touches leave the piece alone

    rt::Ref<rt::Rigidbody> rigid;  // the piece's own body

    bool released() const;

protected:
    void Awake() override;
    void OnCollisionEnter(const rt::Collision& collision) override;
    void OnTriggerEnter(rt::Collider& other) override;

private:
    void StruckBy(const rt::GameObject& other, float speed);

    int fragmentLayer = -1;
};
