/*
 * Moves the projectile along its own forward axis and deals its damage through the vehicle's
 * ChangeHP on first contact. Enabling it starts the lifetime, so a miss also ends in removal: at
 * speed 10 and lifetime 3 it covers about 30 units.
 */
#include "game/enemies/QX_ThrowedObject.h"

#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/render/ParticleSystem.h"

RT_REFLECT(QX_ThrowedObject) {
    t.Field("speed", &QX_ThrowedObject::speed);
    t.Field("lifeTime", &QX_ThrowedObject::lifeTime);
    t.Field("damage", &QX_ThrowedObject::damage);
    t.Field("particle", &QX_ThrowedObject::particle);
}

void QX_ThrowedObject::OnEnable() { Destroy(&gameObject(), lifeTime); }

void QX_ThrowedObject::Update() { transform().Translate({0, 0, speed * engine().time().delta()}, rt::Space::Self); }

void QX_ThrowedObject::OnTriggerEnter(rt::Collider& other) {
    if (spent) return;
    QX_PlayerManager* vehicle = other.GetComponentInParent<QX_PlayerManager>();
    if (!vehicle) return;
    spent = true;
    vehicle->ChangeHP(-damage);
    // Detached first, because children are destroyed together with this object.
    if (particle) {
        particle->transform().SetParent(nullptr, false);
        particle->SetEmission(false);
    }
    Destroy(&gameObject());
}
