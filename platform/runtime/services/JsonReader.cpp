// The lenient reader into records, on the safe parser of the core.
#include "platform/runtime/services/JsonReader.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

namespace rt {

std::vector<std::string> ReadJsonObject(const Json& object, const TypeInfo& type, void* record,
                                        std::string_view source, Engine* engine) {
    ReadContext ctx;
    ctx.mode = ReadContext::Mode::Lenient;
    ctx.source = source;
    ctx.engine = engine;
    // Data assets name templates ({"template": "QX_UIPoints"}): the engine's.
    if (engine) {
        // The lambda holds a bare engine pointer, which is fine because `ctx` does not outlive
        // this call.
        ctx.findTemplate = [engine](std::string_view name) -> GameObject* {
            try {
                return &engine->templates().Get(name);
            } catch (const ContentError& e) {
                // A name that cannot be found is logged and becomes null, so the exception does
                // not cut short the reading of the remaining fields.
                log::Error("{}", e.what());
                return nullptr;
            }
        };
    }
    ReadFields(type, record, object, ctx);
    ctx.ResolveDeferred();
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(ctx.warnings);
}

JsonReadResult ReadJson(std::string_view text, const TypeInfo& type, void* record, std::string_view source,
                        const JsonLimits& limits) {
    JsonReadResult result;
    Json doc;
    // Returning before ReadJsonObject is what leaves the record as it was when the document cannot
    // be parsed.
    if (!ParseJsonObject(text, doc, result.error, result.warnings, source, limits)) return result;
    // No engine is passed, so findTemplate stays unset for documents read from text.
    auto fieldWarnings = ReadJsonObject(doc, type, record, source);
    result.warnings.insert(result.warnings.end(), std::make_move_iterator(fieldWarnings.begin()),
                           std::make_move_iterator(fieldWarnings.end()));
    // Warnings do not clear it: a record with some members left at their defaults still counts as
    // read.
    result.ok = true;
    return result;
}

}  // namespace rt
