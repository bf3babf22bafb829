// A headless engine on the game's real assets with the rendering types registered,
// and helpers to build small scenes in code.
#pragma once

#include <gtest/gtest.h>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/render/RenderSystem.h"
#include "platform/runtime/render/RenderTypes.h"

namespace rt::test {

inline EngineConfig AssetsConfig() {
    EngineConfig cfg;
    cfg.assetsDir = DEADAXLE_ASSETS_DIR;
    cfg.fixedFrameTime = 0.02;
    return cfg;
}

class RenderFixture : public ::testing::Test {
protected:
    RenderFixture() {
        RegisterCoreTypes();
        RegisterRenderTypes();
        system = engine.AddSystem(std::make_unique<RenderSystem>(engine));
        Quality::SetLevel(engine, 3);
    }
    ~RenderFixture() override { Quality::SetLevel(engine, 3); }

    // A camera tagged MainCamera at `position` looking at `target`.
    Camera* AddCamera(Vec3 position, Vec3 target) {
        GameObject* o = engine.CreateObject("Main Camera");
        o->tag = "MainCamera";
        o->transform().SetPosition(position);
        o->transform().LookAt(target);
        return o->AddComponent<Camera>();
    }

    MeshRenderer* AddMesh(const std::string& name, MeshKind kind, Vec3 position, Vec3 size = Vec3(1)) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetPosition(position);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetMesh(kind);
        r->SetSize(size);
        return r;
    }

    Engine engine{AssetsConfig()};
    RenderSystem* system = nullptr;
};

}  // namespace rt::test
