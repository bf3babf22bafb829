// [SECTION] Files and the project table
// [SECTION] Building objects from content
// [SECTION] Templates
// [SECTION] Scene manager
#include "platform/runtime/core/Scene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/EngineAccess.h"
#include "platform/runtime/core/JsonParse.h"
#include "platform/runtime/core/Log.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Files and the project table
// ---------------------------------------------------------------------------

Json ReadJsonFile(const std::filesystem::path& file) {
    // Binary mode passes the bytes on as they are on disk, without newline translation. The path
    // goes along as the source name, so parse errors can say which file they came from.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string() + ": cannot be opened");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseJsonContent(buffer.str(), file.string());
}

Json ParseJsonContent(std::string_view text, const std::string& source) {
    // Content files are larger than remote documents, and nest no deeper.
    JsonLimits limits;
    limits.maxBytes = 64 * 1024 * 1024;
    Json doc;
    std::string error;
    std::vector<std::string> outOfRange;
    // A syntax error and a number out of range both end in ContentError here, so a caller that
    // gets a document back knows that the list of out-of-range numbers was empty. Only the first
    // entry of that list is reported.
    if (!ParseJson(text, doc, error, outOfRange, source, limits))
        throw ContentError(source + ": not valid JSON: " + error);
    if (!outOfRange.empty()) throw ContentError(outOfRange.front());
    return doc;
}

// Accepts relative paths with forward slashes, such as "caves/entry", and refuses an empty name, a
// leading slash, empty, "." or ".." parts, backslashes and NUL characters. Code here runs it
// before it joins a name to a folder under the assets directory.
bool IsContentName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // The test is <= so that a trailing slash is caught. For "a/" the first part is "a" and start
    // becomes 2, which equals the size; the next part is then empty and the name is refused. For
    // "a/b" start ends at 4 and the loop stops.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

// Reads the project table and throws ContentError with the file and key at the first bad value. An
// absent "buildList" empties the list, while absent "tags" or "layers" leave the current names
// alone. Layers must be read before the collision matrix, whose pairs are looked up by layer name.
void Project::Load(const std::filesystem::path& file) {
    const Json doc = ReadJsonFile(file);
    const std::string src = file.string();
    auto fail = [&](const std::string& where, const std::string& what) { throw ContentError(src + ": " + where + ": " + what); };
    if (!doc.is_object()) fail("(root)", "expected an object");
    auto strings = [&](const char* key) {
        std::vector<std::string> out;
        if (!doc.contains(key)) return out;
        const Json& a = doc[key];
        if (!a.is_array()) fail(key, "expected a list of names");
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i].is_string()) fail(std::string(key) + "[" + std::to_string(i) + "]", "expected a name");
            out.push_back(a[i].get<std::string>());
        }
        return out;
    };
    scenes = strings("buildList");
    if (doc.contains("tags")) tagNames = strings("tags");
    if (doc.contains("layers")) {
        const auto names = strings("layers");
        if (names.size() > 32) fail("layers", "at most 32 layers");
        // Slots beyond the listed names become empty strings, which NameToLayer never matches.
        // With three names, slots 0 to 2 are named and 3 to 31 are unnamed.
        layers.fill("");
        std::copy(names.begin(), names.end(), layers.begin());
    }
    // Every bit set means that every layer meets every other; the "ignore" pairs below then clear
    // bits. The reset also drops pairs from an earlier Load.
    matrix.fill(~0u);
    if (doc.contains("collisionMatrix")) {
        const Json& m = doc["collisionMatrix"];
        if (!m.is_object()) fail("collisionMatrix", "expected an object");
        const Json ignore = m.value("ignore", Json::array());
        if (!ignore.is_array()) fail("collisionMatrix.ignore", "expected a list of pairs");
        for (size_t i = 0; i < ignore.size(); ++i) {
            const std::string where = "collisionMatrix.ignore[" + std::to_string(i) + "]";
            const Json& p = ignore[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
                fail(where, "expected a pair of layer names");
            // "*" stands for every layer: a layer that meets nothing (marker volumes).
            const int a = NameToLayer(p[0].get<std::string>());
            const bool all = p[1].get<std::string>() == "*";
            // For "*" the index 0 is just a value that passes the range check below; the loop over
            // all 32 layers replaces it. The star has this meaning only in second place, as the
            // first name goes straight through NameToLayer.
            const int b = all ? 0 : NameToLayer(p[1].get<std::string>());
            if (a < 0 || b < 0) fail(where, "unknown layer");
            if (all)
                for (int other = 0; other < 32; ++other) SetLayersCollide(a, other, false);
            else
                SetLayersCollide(a, b, false);
        }
    }
}

// The index is the position in the build list, or -1 for a scene that is not listed. If a name is
// listed twice, the first position counts.
int Project::BuildIndexOf(std::string_view sceneName) const {
    auto it = std::find(scenes.begin(), scenes.end(), sceneName);
    return it == scenes.end() ? -1 : int(it - scenes.begin());
}
bool Project::HasTag(std::string_view tag) const {
    return std::find(tagNames.begin(), tagNames.end(), tag) != tagNames.end();
}
int Project::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layers[size_t(i)] == name) return i;
    return -1;
}
std::string Project::LayerToName(int layer) const {
    return layer >= 0 && layer < 32 ? layers[size_t(layer)] : std::string();
}
// Sets one bit for each known name and skips unknown ones. Names on layers 0 and 3 give 1 | 8 = 9,
// and a list without a known name gives 0.
unsigned Project::GetMask(std::initializer_list<std::string_view> names) const {
    unsigned m = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}
bool Project::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (matrix[size_t(a)] >> b) & 1u;
}
unsigned Project::CollisionMaskOf(int layer) const { return layer >= 0 && layer < 32 ? matrix[size_t(layer)] : 0; }
// Writes both halves of the pair so that the matrix stays symmetric, which LayersCollide and
// CollisionMaskOf depend on because they read a single row. Turning off 2 and 5 clears bit 5 in
// row 2 and bit 2 in row 5. Indices outside 0 to 31 are ignored.
void Project::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (collide) {
        matrix[size_t(a)] |= 1u << b;
        matrix[size_t(b)] |= 1u << a;
    } else {
        matrix[size_t(a)] &= ~(1u << b);
        matrix[size_t(b)] &= ~(1u << a);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Building objects from content
// ---------------------------------------------------------------------------

namespace {

// JSON has no comments, so keys that begin with "_" or "//" serve as such; the readers of objects,
// component fields and scene documents pass over them.
bool IsComment(const std::string& key) { return !key.empty() && (key[0] == '_' || key.rfind("//", 0) == 0); }

// Looks up each key in the component's type information and lets the field's own reader store the
// value. Since ctx.Problem may return, a bad key is followed by continue and the other fields are
// still read. skipKey names a key that is not a field ("type" in the list form), or is null.
void ReadComponentFields(Component& c, const Json& entry, ReadContext& ctx, const char* skipKey) {
    const TypeInfo& type = c.Type();
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if ((skipKey && it.key() == skipKey) || IsComment(it.key())) continue;
        ReadContext::Scope scope(ctx, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            ctx.Problem(type.name + " has no field \"" + it.key() + "\"");
            continue;
        }
        if (it.value().is_discarded()) {
            ctx.Problem("number out of range");
            continue;
        }
        ReadGuarded(ctx, [&] { f->read(&c, it.value(), ctx); });
    }
    // Called once, after the whole entry has been read, so the component can react to its fields
    // together. It also runs when some of them were reported as problems.
    c.OnFieldsWritten();
}

// Returns the registered class of that name if it is a component and can be created. The result is
// a reference, so there is no way to return nothing: when ctx.Problem returns, the throw below
// ends the call.
const TypeInfo& ComponentClass(const std::string& name, ReadContext& ctx) {
    const TypeInfo* type = types::Find(name);
    if (!type || !type->isComponent || !type->create) {
        ctx.Problem("unknown component class \"" + name + "\"");
        throw ContentError(ctx.source + ": unknown component class " + name);  // lenient callers too
    }
    return *type;
}

void ApplyObjectKeys(Engine& engine, GameObject& o, const Json& j, Scene* scene, ReadContext& ctx, bool asTemplate);

// Applies [{"path": "...", other object keys...}, ...] to the objects `find` names.
void ApplyOverrides(Engine& engine, const Json& list, Scene* scene, ReadContext& ctx, bool asTemplate,
                    const std::function<GameObject*(std::string_view)>& find) {
    // Callers have made sure that the list is an array. Entries are applied in order and the path
    // is looked up afresh for each, so a later entry sees the names and children that earlier ones
    // changed, and wins where both set the same value.
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
        const Json& ov = list[i];
        if (!ov.is_object() || !ov.contains("path") || !ov["path"].is_string()) {
            ctx.Problem("an override needs \"path\"");
            continue;
        }
        GameObject* target = find(ov["path"].get<std::string>());
        if (!target) {
            ctx.Problem("no object at path " + ov["path"].dump());
            continue;
        }
        Json rest = ov;
        // ApplyObjectKeys would report "path" as an unknown key, so it is removed from a copy and
        // the loaded document stays as it was.
        rest.erase("path");
        ApplyObjectKeys(engine, *target, rest, scene, ctx, asTemplate);
    }
}

// The template a file refers to, loaded on first use. A bad name, a missing file
// or a broken template is a problem at the referring file and path.
GameObject* FindTemplate(Engine& engine, const std::string& name, ReadContext& ctx) {
    if (!IsContentName(name)) {
        ctx.Problem("\"" + name + "\" is not a template name (a path inside assets/templates)");
        return nullptr;
    }
    if (!engine.templates().Exists(name)) {
        ctx.Problem("no template \"" + name + "\" (templates/" + name + ".json)");
        return nullptr;
    }
    // Get may read and build further templates, so the error can come from deep inside. Catching
    // ContentError here turns it into a problem at the place that refers to the template; other
    // exceptions pass through.
    try {
        return &engine.templates().Get(name);
    } catch (const ContentError& e) {
        ctx.Problem("template \"" + name + "\" cannot be loaded: " + e.what());
        return nullptr;
    }
}

// Deeper hierarchies are broken content, not levels to recurse into.
constexpr int kMaxObjectDepth = 32;

// Counts the parent and its ancestors, so a null parent gives 0. BuildOne therefore accepts an
// object with 31 ancestors and refuses one with 32.
int DepthBelow(const Transform* parent) {
    int depth = 0;
    for (const Transform* t = parent; t; t = t->parent()) ++depth;
    return depth;
}

// Makes one object, either new or as a copy of a template, and applies the entry's keys to it.
// "children" brings control back here through ApplyObjectKey, with this object as the parent. It
// returns null only when nothing was made: wrong JSON type, too deep, or no usable template.
GameObject* BuildOne(Engine& engine, const Json& j, Transform* parent, Scene* scene, ReadContext& ctx, bool asTemplate) {
    if (!j.is_object()) {
        ctx.Problem("expected an object, found " + detail::JsonTypeName(j));
        return nullptr;
    }
    if (DepthBelow(parent) >= kMaxObjectDepth) {
        ctx.Problem("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        return nullptr;
    }
    GameObject* o = nullptr;
    if (j.contains("template")) {
        ReadContext::Scope scope(ctx, "template");
        if (!j["template"].is_string()) {
            ctx.Problem("expected a template name");
            return nullptr;
        }
        GameObject* proto = FindTemplate(engine, j["template"].get<std::string>(), ctx);
        if (!proto) return nullptr;
        o = EngineAccess::CopyForLoad(engine, *proto, parent, scene, asTemplate);
    } else {
        o = EngineAccess::NewObject(engine, "GameObject", scene, asTemplate);  // "name" is read with the other keys
        if (parent) o->transform().SetParent(parent, false);
    }
    // Runs after the copy, so keys in the entry replace what came from the template. For a new
    // object the same call supplies the name and everything else.
    ApplyObjectKeys(engine, *o, j, scene, ctx, asTemplate);
    return o;
}

void ApplyObjectKey(Engine& engine, GameObject& o, const std::string& key, const Json& v, Scene* scene,
                    ReadContext& ctx, bool asTemplate);

void ApplyObjectKeys(Engine& engine, GameObject& o, const Json& j, Scene* scene, ReadContext& ctx, bool asTemplate) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        // BuildOne has already used "template" to choose what to copy, so here it must not reach
        // ApplyObjectKey, which would report it as unknown.
        if (IsComment(it.key()) || it.key() == "template") continue;
        ReadContext::Scope scope(ctx, it.key());
        if (it.value().is_discarded()) {
            ctx.Problem("number out of range");
            continue;
        }
        ReadGuarded(ctx, [&] { ApplyObjectKey(engine, o, it.key(), it.value(), scene, ctx, asTemplate); });
    }
}

// An object's "components": a list of new components, or (in a template copy)
// overrides of its components by class name.
void ApplyComponents(GameObject& o, const Json& v, ReadContext& ctx) {
    // The list form adds a component for every entry, even if the object already has one of that
    // class. To change a component that came with a template, content has to use the object form
    // below.
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            const Json& entry = v[i];
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                ctx.Problem("a component needs \"type\"");
                continue;
            }
            Component* c = o.AddComponent(ComponentClass(entry["type"].get<std::string>(), ctx));
            ReadComponentFields(*c, entry, ctx, "type");
        }
    } else if (v.is_object()) {
        for (auto c = v.begin(); c != v.end(); ++c) {
            ReadContext::Scope item(ctx, c.key());
            const TypeInfo& type = ComponentClass(c.key(), ctx);
            Component* comp = o.GetComponent(type);
            // A class that the copy lacks is added, so the object form can extend a template as
            // well as adjust it.
            if (!comp) comp = o.AddComponent(type);
            if (!c.value().is_object()) {
                ctx.Problem("expected an object of field values");
                continue;
            }
            ReadComponentFields(*comp, c.value(), ctx, nullptr);
        }
    } else {
        ctx.Problem("expected a list of components");
    }
}

// Applies a single key. Values are read into a local first where a setter or a check follows, so a
// value that cannot be read leaves the object's current tag, active state or transform in place.
// Unknown keys are reported rather than ignored, which brings spelling mistakes to light.
void ApplyObjectKey(Engine& engine, GameObject& o, const std::string& key, const Json& v, Scene* scene,
                    ReadContext& ctx, bool asTemplate) {
    Transform& tf = o.transform();
    if (key == "name") {
        if (FieldCodec<std::string>::Read(o.name, v, ctx)) {}
    } else if (key == "tag") {
        std::string tag;
        if (FieldCodec<std::string>::Read(tag, v, ctx)) {
            if (!engine.project().HasTag(tag)) ctx.Problem("unknown tag \"" + tag + "\"");
            else o.tag = tag;
        }
    } else if (key == "layer") {
        // A layer is given by name or by index: 0 to 31 are taken as they are, while 32, -1 or 1.5
        // end in the error below.
        if (v.is_string()) {
            const int layer = engine.project().NameToLayer(v.get<std::string>());
            if (layer < 0) ctx.Problem("unknown layer " + v.dump());
            else o.layer = layer;
        } else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32) {
            o.layer = v.get<int>();
        } else {
            ctx.Problem("expected a layer name");
        }
    } else if (key == "active") {
        bool active = true;
        if (FieldCodec<bool>::Read(active, v, ctx)) o.SetActive(active);
    } else if (key == "position") {
        Vec3 p;
        if (FieldCodec<Vec3>::Read(p, v, ctx)) tf.SetLocalPosition(p);
    } else if (key == "rotation") {
        Quat q;
        if (FieldCodec<Quat>::Read(q, v, ctx)) tf.SetLocalRotation(q);
    } else if (key == "scale") {
        Vec3 s;
        if (FieldCodec<Vec3>::Read(s, v, ctx)) tf.SetLocalScale(s);
    } else if (key == "components") {
        ApplyComponents(o, v, ctx);
    } else if (key == "children") {
        if (!v.is_array()) {
            ctx.Problem("expected a list of objects");
            return;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            // The new objects are added under this one beside the children it already has, so
            // "children" on a template copy extends the copied hierarchy. The result is not
            // needed, since the parent link is set during the build.
            BuildOne(engine, v[i], &tf, scene, ctx, asTemplate);
        }
    } else if (key == "overrides") {
        if (!v.is_array()) {
            ctx.Problem("expected a list of overrides");
            return;
        }
        // Paths are relative to the object that holds the "overrides" key, unlike those of a scene
        // document, which start with the name of a root object.
        ApplyOverrides(engine, v, scene, ctx, asTemplate, [&tf](std::string_view path) -> GameObject* {
            Transform* t = tf.Find(path);
            return t ? &t->gameObject() : nullptr;
        });
    } else {
        ctx.Problem("unknown key \"" + key + "\"");
    }
}

}  // namespace

// Builds a list of root objects and returns those that were made. Refused entries leave no gap: if
// the second of three fails without a throw, the result has two elements, so its indices need not
// match the list. Resolving deferred references in ctx is left to the caller.
std::vector<GameObject*> BuildObjects(Engine& engine, const Json& objects, Scene* scene, ReadContext& ctx, bool asTemplate) {
    std::vector<GameObject*> roots;
    if (!objects.is_array()) {
        ctx.Problem("expected a list of objects");
        return roots;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        ReadContext::Scope scope(ctx, "objects[" + std::to_string(i) + "]");
        if (GameObject* o = BuildOne(engine, objects[i], nullptr, scene, ctx, asTemplate)) roots.push_back(o);
    }
    return roots;
}

// ---------------------------------------------------------------------------
// [SECTION] Templates
// ---------------------------------------------------------------------------

TemplateStore::~TemplateStore() = default;

bool TemplateStore::Exists(std::string_view name) const {
    // Templates already held count even without a file, because Add also takes documents that were
    // not read from disk.
    if (roots.count(std::string(name))) return true;
    return IsContentName(name) &&
           std::filesystem::exists(engine.config().assetsDir / "templates" / (std::string(name) + ".json"));
}

// Loads a template on first use and returns the same object from then on. Callers get the shared
// original, not a copy, and the reference ends with Clear, which destroys the object.
GameObject& TemplateStore::Get(std::string_view nameView) {
    const std::string name(nameView);
    if (auto it = roots.find(name); it != roots.end()) return *it->second;
    if (!IsContentName(name)) throw ContentError("\"" + name + "\" is not a template name");
    const std::filesystem::path file = engine.config().assetsDir / "templates" / (name + ".json");
    if (!std::filesystem::exists(file)) throw ContentError(file.string() + ": no such template");
    return Add(name, ReadJsonFile(file), file.string());
}

GameObject& TemplateStore::Add(std::string name, const Json& document, std::string source) {
    // A template enters roots only when it is complete, so the cache cannot stop a cycle; this
    // list of names under construction does. If A uses B and B uses A, the list is A, B when A
    // comes up again, and the message reads "A -> B -> A".
    if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
        std::string chain;
        for (const auto& n : loading) chain += n + " -> ";
        throw ContentError(source + ": templates refer to each other in a cycle: " + chain + name);
    }
    loading.push_back(name);
    ReadContext ctx;
    ctx.engine = &engine;
    ctx.source = std::move(source);
    GameObject* root = nullptr;
    // Captures root by reference because it is still null here. Lookups by path find nothing while
    // BuildOne runs, and work once it has returned, in time for ResolveDeferred.
    ctx.findObject = [&root](std::string_view path) -> GameObject* {
        if (!root) return nullptr;
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    ctx.findTemplate = [this, &ctx](std::string_view n) -> GameObject* { return FindTemplate(engine, std::string(n), ctx); };
    try {
        root = BuildOne(engine, document, nullptr, nullptr, ctx, true);
        if (!root) throw ContentError(ctx.source + ": a template is one object");
        // A document without a name takes the template's name, even if its root was copied from
        // another template and brought a name along.
        if (!document.contains("name")) root->name = name;
        ctx.ResolveDeferred();
    } catch (...) {
        // The name must leave the list on failure too, or the next attempt to load this template
        // would be reported as a cycle.
        loading.pop_back();
        if (root) engine.DestroyImmediate(root);
        throw;
    }
    loading.pop_back();
    roots[name] = root;
    return *root;
}

void TemplateStore::Clear() {
    for (auto& [name, root] : roots) engine.DestroyImmediate(root);
    roots.clear();
}

// ---------------------------------------------------------------------------
// [SECTION] Scene manager
// ---------------------------------------------------------------------------

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    // The scene keeps no list of its own: it scans every object of the engine and picks those in
    // this scene without a parent. The cost grows with the total number of objects, so keep the
    // result rather than calling this in a loop.
    std::vector<GameObject*> out;
    if (!engine) return out;
    for (GameObject* o : engine->Objects())
        if (o->scene() == this && !o->transform().parent()) out.push_back(o);
    return out;
}

// One load from request to switch. The lookups stored in ctx hold the addresses of roots and ctx,
// so the record must stay where it is in memory; that is why it is passed around by unique_ptr and
// reference.
struct SceneManager::PendingLoad {
    std::string name;
    int buildIndex = -1;
    bool async = false;
    // Shared with the caller of LoadSceneAsync, who may keep it after this record is gone.
    std::shared_ptr<SceneLoadOperation> op;
    std::unique_ptr<Scene> scene;
    Json document;        // set for loads from memory
    std::string source;
    Json objects;         // every object entry, base scenes first
    Json overrides;       // scene-level overrides of objects by path
    // Index of the next entry of objects to build; this is how a sliced load picks up where it
    // stopped.
    size_t next = 0;
    bool parsed = false;
    bool built = false;
    std::vector<GameObject*> roots;
    ReadContext ctx;
};

// Both scenes exist from the start, so GetActiveScene has something to return before the first
// load. SwitchTo destroys the objects of the active scene only, which is how those in the
// persistent scene outlive a change.
SceneManager::SceneManager(Engine& e) : engine(e) {
    active = std::make_unique<Scene>("Untitled", -1);
    active->loaded = true;
    active->engine = &engine;
    persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent->loaded = true;
    persistent->engine = &engine;
}

SceneManager::~SceneManager() {
    for (auto& p : pending) Discard(*p);
}

Scene& SceneManager::GetActiveScene() { return *active; }

std::filesystem::path SceneManager::ScenePath(std::string_view name) const {
    return engine.config().assetsDir / "scenes" / (std::string(name) + ".json");
}

// Prepares the record without touching the disk, so a bad name or an absent file shows up later,
// in BuildSome. The scene takes its name from load->name because the parameter has been moved
// from.
std::unique_ptr<SceneManager::PendingLoad> SceneManager::StartLoad(std::string name, int buildIndex) {
    auto load = std::make_unique<PendingLoad>();
    load->name = std::move(name);
    load->buildIndex = buildIndex;
    load->op = std::make_shared<SceneLoadOperation>();
    load->scene = std::make_unique<Scene>(load->name, buildIndex);
    load->scene->engine = &engine;
    return load;
}

namespace {

// Appends the objects and overrides of a scene document and of the scenes it extends.
void CollectScene(SceneManager& sm, const Json& doc, const std::string& source, Json& objects, Json& overrides,
                  std::vector<std::string>& chain) {
    // Structural errors throw directly instead of going through ReadContext, so a broken scene
    // document fails the load before any object is built.
    if (!doc.is_object()) throw ContentError(source + ": (root): expected an object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "extends" && it.key() != "objects" && it.key() != "overrides" && !IsComment(it.key()))
            throw ContentError(source + ": " + it.key() + ": unknown key");
    if (doc.contains("extends")) {
        if (!doc["extends"].is_string()) throw ContentError(source + ": extends: expected a scene name");
        const std::string base = doc["extends"].get<std::string>();
        if (!IsContentName(base))
            throw ContentError(source + ": extends: \"" + base + "\" is not a scene name (a path inside assets/scenes)");
        // The chain starts with the scene being loaded and grows with each base. If A extends B
        // and B extends A, it holds A, B when A turns up again, and the recursion stops.
        if (std::find(chain.begin(), chain.end(), base) != chain.end())
            throw ContentError(source + ": extends: scenes extend each other in a cycle");
        chain.push_back(base);
        const auto file = sm.ScenePath(base);
        if (!std::filesystem::exists(file))
            throw ContentError(source + ": extends: no scene \"" + base + "\" (" + file.string() + ")");
        // The base goes first, so its entries precede this document's own. With two base objects,
        // the first own object has index 2 in the merged list. Own overrides likewise come after
        // those of the base and win.
        CollectScene(sm, ReadJsonFile(file), file.string(), objects, overrides, chain);
    }
    const Json own = doc.value("objects", Json::array());
    if (!own.is_array()) throw ContentError(source + ": objects: expected a list of objects");
    for (const Json& o : own) objects.push_back(o);
    const Json ov = doc.value("overrides", Json::array());
    if (!ov.is_array()) throw ContentError(source + ": overrides: expected a list");
    for (const Json& o : ov) overrides.push_back(o);
}

}  // namespace

// Builds up to `budget` root objects of a load (all when budget is 0).
static bool BuildSome(Engine& engine, SceneManager& sm, SceneManager::PendingLoad& load, size_t budget);

// Only queues the load. The current scene stays until ProcessPending builds the new one and
// switches, so code that calls this from an object of the active scene can finish first.
void SceneManager::LoadScene(std::string_view name) {
    auto load = StartLoad(std::string(name), engine.project().BuildIndexOf(name));
    pending.push_back(std::move(load));
}

void SceneManager::LoadScene(int buildIndex) {
    const auto& list = engine.project().buildList();
    if (buildIndex < 0 || size_t(buildIndex) >= list.size()) {
        log::Error("Cannot load scene with build index {}: the build list has {} scenes", buildIndex, list.size());
        return;
    }
    LoadScene(list[size_t(buildIndex)]);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto load = StartLoad(std::string(name), engine.project().BuildIndexOf(name));
    load->async = true;
    auto op = load->op;
    pending.push_back(std::move(load));
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    const auto& list = engine.project().buildList();
    if (buildIndex < 0 || size_t(buildIndex) >= list.size()) {
        log::Error("Cannot load scene with build index {}: the build list has {} scenes", buildIndex, list.size());
        // The caller gets an operation that has already failed and ended, never null, so it can
        // poll the result in the usual way.
        auto op = std::make_shared<SceneLoadOperation>();
        op->failed = true;
        op->done = true;
        return op;
    }
    return LoadSceneAsync(list[size_t(buildIndex)]);
}

// Builds and switches within the call, past the queue. If the build throws, the switch is not
// reached, so the active scene remains and the caller receives the exception.
void SceneManager::LoadSceneNow(std::string_view name) {
    auto load = StartLoad(std::string(name), engine.project().BuildIndexOf(name));
    BuildNowOrDiscard(*load);
    SwitchTo(std::move(load->scene), load->roots);
}

void SceneManager::LoadSceneFromJson(std::string name, const Json& document, std::string source) {
    auto load = StartLoad(std::move(name), -1);
    load->document = document;
    load->source = std::move(source);
    BuildNowOrDiscard(*load);
    SwitchTo(std::move(load->scene), load->roots);
}

// Unlike BuildOrFail, this cleans up after any exception and passes it on, for callers that expect
// the scene to be there on return.
void SceneManager::BuildNowOrDiscard(PendingLoad& load) {
    try {
        BuildSome(engine, *this, load, 0);
    } catch (...) {
        Discard(load);
        throw;
    }
}

void SceneManager::Discard(PendingLoad& load) {
    // Everything built so far belongs to the unloaded scene, roots or not.
    EngineAccess::DestroySceneObjects(engine, *load.scene);
    // The objects behind these pointers have just been destroyed.
    load.roots.clear();
}

// Carries a load forward and returns true once it is complete. The first call collects the
// documents and sets up the lookups; then root objects are built, up to budget per call or all
// when it is 0; the call that builds the last one also applies overrides and resolves references.
// Content errors leave as exceptions, and the caller discards the load.
static bool BuildSome(Engine& engine, SceneManager& sm, SceneManager::PendingLoad& load, size_t budget) {
    ReadContext& ctx = load.ctx;
    if (!load.parsed) {
        std::vector<std::string> chain{load.name};
        load.objects = Json::array();
        load.overrides = Json::array();
        // A null document marks a load from disk, so only there does the scene's own name have to
        // be a valid content name.
        if (load.document.is_null()) {
            if (!IsContentName(load.name)) throw ContentError("\"" + load.name + "\" is not a scene name");
            const auto file = sm.ScenePath(load.name);
            if (!std::filesystem::exists(file)) throw ContentError(file.string() + ": no such scene");
            load.source = file.string();
            CollectScene(sm, ReadJsonFile(file), load.source, load.objects, load.overrides, chain);
        } else {
            CollectScene(sm, load.document, load.source, load.objects, load.overrides, chain);
        }
        ctx.source = load.source;
        ctx.engine = &engine;
        auto* roots = &load.roots;
        // Splits the path at the first slash: "Base/Gate/Lock" looks for "Gate/Lock" under a root
        // named "Base". Where several roots share the name, the search goes on until one of them
        // has the rest of the path; a bare name gives the first match.
        ctx.findObject = [roots](std::string_view path) -> GameObject* {
            const size_t slash = path.find('/');
            const std::string_view first = path.substr(0, slash);
            for (GameObject* r : *roots) {
                if (r->name != first) continue;
                if (slash == std::string_view::npos) return r;
                if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
            }
            return nullptr;
        };
        ctx.findTemplate = [&engine, &ctx](std::string_view n) -> GameObject* {
            return FindTemplate(engine, std::string(n), ctx);
        };
        load.parsed = true;
        load.op->progress = 0.1f;
        // A sliced load spends its first call on reading alone. AdvanceLoads needs the number of
        // objects to size the slices, and it is known only from here on.
        if (budget) return false;
    }
    const size_t total = load.objects.size();
    size_t built = 0;
    while (load.next < total && (budget == 0 || built < budget)) {
        // Advances before the build, so an entry that yields no object is not tried again.
        const size_t i = load.next++;
        ReadContext::Scope scope(ctx, "objects[" + std::to_string(i) + "]");
        if (GameObject* o = BuildOne(engine, load.objects[i], nullptr, load.scene.get(), ctx, false))
            load.roots.push_back(o);
        ++built;
    }
    // Building covers the range from 0.1 to 0.9: 10 of 40 objects give 0.1 + 0.8 * 0.25 = 0.3. An
    // empty scene counts as fully built, which avoids dividing by zero.
    load.op->progress = 0.1f + 0.8f * (total ? float(load.next) / float(total) : 1.0f);
    if (load.next < total) return false;
    {
        ReadContext::Scope scope(ctx, "overrides");
        // Overrides wait until every root exists, since they may name objects of any base scene.
        // Deferred references follow last, so they are looked up in the finished hierarchy, with
        // names as the overrides left them.
        ApplyOverrides(engine, load.overrides, load.scene.get(), ctx, false, ctx.findObject);
    }
    ctx.ResolveDeferred();
    load.built = true;
    load.op->progress = 0.9f;
    return true;
}

// True means that nothing failed, not that the load is complete; load.built tells that. On a
// content error the objects are destroyed and the operation ends as failed, and the caller must
// then remove the load from the queue.
bool SceneManager::BuildOrFail(PendingLoad& load, size_t budget) {
    try {
        BuildSome(engine, *this, load, budget);
        return true;
    } catch (const ContentError& e) {
        log::Error("Scene {} could not be loaded: {}", load.name, e.what());
        Discard(load);
        load.op->failed = true;
        load.op->done = true;
        return false;
    }
}

void SceneManager::AdvanceLoads() {
    for (size_t i = 0; i < pending.size(); ++i) {
        PendingLoad& load = *pending[i];
        if (!load.async || load.built) continue;
        // A slice of the work per frame, so progress moves and frames stay short.
        if (!BuildOrFail(load, std::max<size_t>(1, load.objects.size() / 8))) {
            pending.erase(pending.begin() + long(i));
            // Steps back because the next load has moved into this slot. At index 0 the unsigned
            // value wraps around and the loop's ++i brings it back to 0.
            --i;
        }
    }
}

// Builds queued synchronous loads in full and switches to the first load in the queue that is
// built and allowed to activate. Loads that are still being built or held back are passed over and
// do not block later ones. Further ready loads wait for the next call.
void SceneManager::ProcessPending() {
    for (size_t i = 0; i < pending.size(); ++i) {
        PendingLoad& load = *pending[i];
        if (!load.async && !BuildOrFail(load, 0)) {
            pending.erase(pending.begin() + long(i));
            --i;
            continue;
        }
        if (!load.built || !load.op->allowSceneActivation) continue;
        // The load is taken out of the queue before the switch, because handlers of
        // activeSceneChanged may queue another load and so change the vector. The local pointer
        // keeps the record alive until its operation is marked done.
        std::unique_ptr<PendingLoad> ready = std::move(pending[i]);
        pending.erase(pending.begin() + long(i));
        SwitchTo(std::move(ready->scene), ready->roots);
        ready->op->progress = 1;
        // Set after the switch, so whoever sees the operation done finds the new scene active.
        ready->op->done = true;
        return;  // one switch per frame
    }
}

void SceneManager::SwitchTo(std::unique_ptr<Scene> scene, std::vector<GameObject*> roots) {
    // Copied because the old scene is freed when active is replaced, while the event still needs
    // its name.
    const std::string oldName = active->name();
    // The old objects go while their scene still exists, and before anything in the new scene is
    // activated.
    EngineAccess::DestroySceneObjects(engine, *active);
    active = std::move(scene);
    active->loaded = true;
    // Activating one root may destroy another, so the roots are held as Ref handles and checked
    // before use instead of as plain pointers.
    std::vector<Ref<GameObject>> handles(roots.begin(), roots.end());
    for (auto& r : handles)
        if (GameObject* o = r.Get()) EngineAccess::Activate(engine, *o);
    activeSceneChanged.Raise(oldName, *active);
}

}  // namespace rt
