#include "game/world/QX_Fragments.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/Rigidbody.h"

RT_REFLECT(QX_Fragments) { t.Field("rigid", &QX_Fragments::rigid); }

void QX_Fragments::Awake() {
    fragmentLayer = engine().project().NameToLayer("Fragment");
    rigid = GetComponent<rt::Rigidbody>();
    rigid->SetIsKinematic(true);
    rigid->Sleep();
}

bool QX_Fragments::released() const { return rigid && !rigid->isKinematic(); }

void QX_Fragments::OnCollisionEnter(const rt::Collision& collision) {
    StruckBy(*collision.gameObject, glm::length(collision.relativeVelocity));
}

// Thrown objects pass through everything as trigger volumes; one flying through a
// piece strikes it like a solid body would. Volumes that stand still (spawn and
// placement areas) have no body and never count.
void QX_Fragments::OnTriggerEnter(rt::Collider& other) {
    rt::Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    StruckBy(body->gameObject(), glm::length(body->velocity() - rigid->velocity()));
}

void QX_Fragments::StruckBy(const rt::GameObject& other, float speed) {
    if (speed < kMinimumSpeed) return;
    if (other.layer == fragmentLayer) return;
    rigid->SetIsKinematic(false);
}
