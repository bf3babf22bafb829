/*
 * Loads data assets from JSON files and keeps them per engine, so a second request for the same
 * file gives the same object. Load picks the folder, checks the name, looks the file's path up in
 * the engine's Cache and calls Read only when the path has no entry. Read parses the text, creates
 * an object of the class that the file names and fills its fields by reflection. The cache owns
 * the assets and callers get plain pointers into it, which hold until UnloadAll.
 */
#include "platform/runtime/services/Resources.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/services/JsonReader.h"

namespace rt {
namespace {

// Keyed by file, so that assets from another folder (another engine's) never
// replace ones that game code still points at. Null: the file failed to load.
struct Cache {
    // Wins over the engine's configured folder; empty means that the configured one is used.
    std::filesystem::path explicitFolder;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets;
};
// The data assets' static Instance properties load by name with no engine at hand:
// the resources are those of the engine of this thread (named in Engine.h).
Engine& Home() { return Engine::Current(); }
Cache& State() { return Home().Registry<Cache>(); }

// Gives null when the file, its JSON or its class is unusable. A field that cannot be read costs a
// warning, and the asset is still returned.
std::unique_ptr<DataAsset> Read(Engine& engine, const std::filesystem::path& file, std::string_view name) {
    const std::string source = "resources/" + std::string(name) + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("Resource \"{}\" not found: {} does not exist", name, file.string());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();

    Json doc;
    std::string error;
    std::vector<std::string> warnings;
    if (!ParseJsonObject(text.str(), doc, error, warnings, source)) {
        log::Error("{}: {}", source, error);
        return nullptr;
    }
    const auto cls = doc.find("class");
    if (cls == doc.end() || !cls->is_string()) {
        log::Error("{}: the \"class\" member naming the asset's class is missing", source);
        return nullptr;
    }
    const std::string className = cls->get<std::string>();
    const TypeInfo* type = types::Find(className);
    // The IsA check is what makes the static_cast to DataAsset below valid. A type without a
    // create function cannot be built from a file.
    if (!type || !type->IsA(DataAsset::StaticType()) || !type->create) {
        log::Error("{}: \"{}\" is not a registered data asset class", source, className);
        return nullptr;
    }
    // Taken out before the fields are read, because "class" names the type and is not one of its
    // fields.
    doc.erase(cls);
    std::unique_ptr<Reflected> made = type->create();
    std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
    auto fieldWarnings = ReadJsonObject(doc, *type, asset.get(), source, &engine);
    warnings.insert(warnings.end(), fieldWarnings.begin(), fieldWarnings.end());
    for (const auto& w : warnings) log::Warning("{}", w);
    return asset;
}

}  // namespace

DataAsset* Resources::Load(std::string_view name, const TypeInfo& type) {
    Engine& engine = Home();
    Cache& c = engine.Registry<Cache>();
    std::filesystem::path folder = c.explicitFolder;
    if (folder.empty()) folder = engine.config().assetsDir;
    if (folder.empty()) {
        log::Error("Resource \"{}\" cannot be loaded: no assets folder is set", name);
        return nullptr;
    }
    if (!IsContentName(name)) {
        log::Error("Resource \"{}\" cannot be loaded: not a resource name", name);
        return nullptr;
    }

    const std::filesystem::path file = folder / "resources" / (std::string(name) + ".json");
    auto it = c.assets.find(file.native());
    if (it == c.assets.end()) {
        auto asset = Read(engine, file, name);
        if (asset) asset->assetName = std::string(name);
        // A failed load is stored as null too, so a missing file is read and reported once, and
        // later calls return null quietly until UnloadAll.
        it = c.assets.emplace(file.native(), std::move(asset)).first;
    }
    DataAsset* asset = it->second.get();
    if (!asset) return nullptr;
    // Checked on each call and not only on the first, since the same cached file may be asked for
    // as different classes.
    if (!asset->Type().IsA(type)) {
        log::Error("Resource \"{}\" is a {}, not a {}", name, asset->Type().name, type.name);
        return nullptr;
    }
    return asset;
}

// Assets already loaded stay in the cache under their full paths, so switching folders leaves them
// valid and switching back finds them again.
void Resources::SetAssetsFolder(std::filesystem::path folder) { State().explicitFolder = std::move(folder); }

void Resources::UnloadAll() { State().assets.clear(); }

}  // namespace rt
