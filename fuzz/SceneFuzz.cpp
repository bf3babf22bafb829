// Scene and template files: any text is either built, with the lifecycle of one
// frame run over it, or refused with a ContentError. Nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "platform/runtime/ui/UiSystem.h"

namespace {

rt::Engine& TheEngine() {
    static rt::Engine* engine = [] {
        rt::RegisterCoreTypes();
        rt::RegisterUiTypes();
        auto* e = new rt::Engine(rt::EngineConfig{.assetsDir = DEADAXLE_ASSETS_DIR});
        e->AddSystem(std::make_unique<rt::UiSystem>(*e));
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rt::Engine& engine = TheEngine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const rt::Json doc = rt::ParseJsonContent(text, "Fuzz.json");
        try {
            engine.scenes().LoadSceneFromJson("Fuzz", doc, "Fuzz.json");
            engine.Frame(0.02);
        } catch (const rt::ContentError&) {
        }
        try {
            engine.templates().Add("Fuzz", doc, "templates/Fuzz.json");
        } catch (const rt::ContentError&) {
        }
    } catch (const rt::ContentError&) {
    }
    engine.scenes().LoadSceneFromJson("Empty", rt::Json::object(), "Empty.json");
    engine.templates().Clear();
    return 0;
}
