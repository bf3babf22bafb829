// Input scripts (--script) and the input table: any text is read or refused with
// a ContentError naming the file and the action; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/input/InputScript.h"
#include "platform/runtime/input/InputSystem.h"

namespace {

rt::Engine& TheEngine() {
    static rt::Engine* engine = [] {
        auto* e = new rt::Engine(rt::EngineConfig{.assetsDir = DEADAXLE_ASSETS_DIR});
        e->AddSystem(rt::InputSystem::FromAssets(*e));  // the game's table from assets/input.json
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rt::Engine& engine = TheEngine();
    rt::InputSystem& input = rt::InputSystem::Of(engine);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const rt::Json doc = rt::ParseJsonContent(text, "fuzz.json");
        try {
            (void)rt::ParseInputScript(doc, "fuzz.json", input);
        } catch (const rt::ContentError&) {
        }
        try {
            rt::InputSystem table(engine);
            table.Load(doc, "input.json");
        } catch (const rt::ContentError&) {
        }
    } catch (const rt::ContentError&) {
    }
    return 0;
}
