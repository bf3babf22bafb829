/*
 * Looks up reflected types and their members by name, and uses those tables to move field values
 * between JSON and objects. ReadFields finds each JSON member's entry and runs its codec, while a
 * ReadContext tracks the path and decides whether a problem throws or becomes a warning.
 * References written as paths are queued during reading, so ResolveDeferred has to run after the
 * objects exist and while the context and the target fields are still in place. Copying goes
 * through the same tables, with CopyContext redirecting references to the copies.
 */
#include "platform/runtime/core/Reflection.h"

#include <map>
#include <typeindex>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

namespace rt {

// ---- tables

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // The walk starts at the most derived class, so a field declared there hides a base field of
    // the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Types are compared by address, which relies on each class having a single table.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    // Inserting at the front turns the walk from derived to base into a list that starts at the
    // root class.
    for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t : chain)
        for (const FieldInfo& f : t->fields) out.push_back(&f);
    return out;
}

namespace {
// A function-local static is built on first use, so registration can run during static
// initialisation of other source files. The transparent comparator lets Find search with a
// string_view without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> r;
    return r;
}
// The position of a name in its list is the enum's numeric value. RT_ENUM fills this during static
// initialisation, hence the function-local static here too.
std::unordered_map<std::type_index, std::vector<std::string>>& EnumTables() {
    static std::unordered_map<std::type_index, std::vector<std::string>> t;
    return t;
}
}  // namespace

namespace types {
// Only the address is stored, so the table must outlive the registry's use. A second type of the
// same name replaces the first.
void Register(const TypeInfo& type) { Registry()[type.name] = &type; }
const TypeInfo* Find(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, t] : Registry()) out.push_back(t);
    return out;
}
}  // namespace types

namespace detail {

void FillBehaviourCallbacks(TypeInfo& info, bool update, bool lateUpdate, bool fixedUpdate) {
    info.callbacks = (update ? unsigned(kUpdate) : 0u) | (lateUpdate ? unsigned(kLateUpdate) : 0u) |
                     (fixedUpdate ? unsigned(kFixedUpdate) : 0u);
}

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::discarded: return "a number out of range";
    default: return "a value";
    }
}

bool ReadFloatArray(const Json& j, float* out, int n, ReadContext& ctx) {
    if (!j.is_array() || int(j.size()) != n) {
        ctx.Problem("expected a list of " + std::to_string(n) + " numbers, found " + JsonTypeName(j));
        return false;
    }
    // Values are gathered here first so that a bad element leaves the caller's array untouched.
    // The buffer limits n to 4.
    float tmp[4];
    for (int i = 0; i < n; ++i) {
        ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
        if (!FieldCodec<float>::Read(tmp[i], j[size_t(i)], ctx)) return false;
    }
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

const std::vector<std::string>* EnumNames(const std::type_info& type) {
    auto it = EnumTables().find(std::type_index(type));
    return it == EnumTables().end() ? nullptr : &it->second;
}
void RegisterEnumNames(const std::type_info& type, std::vector<std::string> names) {
    EnumTables()[std::type_index(type)] = std::move(names);
}

GameObject* ObjectOfComponent(Component* c) { return c ? &c->gameObject() : nullptr; }

Component* FindComponentOfType(GameObject* o, const TypeInfo& type) {
    if (!o) return nullptr;
    return o->GetComponent(type);
}

// Returning true for a path means only that the lookup was queued; whether the object exists shows
// in ResolveDeferred. Null and template references call the callback before returning.
bool ReadObjectReference(const Json& j, ReadContext& ctx, std::function<void(GameObject*)> then) {
    if (j.is_null()) {
        then(nullptr);
        return true;
    }
    if (j.is_object() && j.contains("template") && j["template"].is_string()) {
        if (!ctx.findTemplate) {
            ctx.Problem("template references cannot be resolved here");
            return false;
        }
        GameObject* t = ctx.findTemplate(j["template"].get<std::string>());
        if (!t) {
            ctx.Problem("unknown template " + j["template"].dump());
            return false;
        }
        then(t);
        return true;
    }
    if (j.is_string()) {
        if (!ctx.findObject) {
            ctx.Problem("object references cannot be resolved here");
            return false;
        }
        const std::string path = j.get<std::string>();
        // The path is saved as text because the scopes that built it will have ended when the
        // lookup runs. The lambda also keeps a pointer to the context, which must not move or be
        // destroyed before then.
        const std::string where = ctx.PathText();
        ReadContext* c = &ctx;
        ctx.deferred.push_back([c, path, where, then = std::move(then)] {
            GameObject* o = c->findObject(path);
            if (!o) {
                c->ProblemAt(where, "no object at path \"" + path + "\"");
                return;
            }
            then(o);
        });
        return true;
    }
    ctx.Problem("expected an object path, {\"template\": name} or null, found " + JsonTypeName(j));
    return false;
}

Json WriteObjectReference(GameObject* o) {
    if (!o) return nullptr;
    // Only a template's root can be named by template; an object below it is written as a path.
    if (o->IsTemplate() && !o->transform().parent()) return Json{{"template", o->name}};
    return o->Path();
}

}  // namespace detail

// ---- contexts

std::string ReadContext::PathText() const {
    std::string out;
    for (const std::string& p : path) {
        // Index parts attach without a dot: "wheels", "[2]", "radius" becomes wheels[2].radius.
        if (!out.empty() && p.front() != '[') out += '.';
        out += p;
    }
    return out.empty() ? "(root)" : out;
}

void ReadContext::Problem(const std::string& message) {
    const std::string text = source + ": " + PathText() + ": " + message;
    // In strict mode nothing after a call to Problem runs; the failure returns in the callers
    // serve lenient mode.
    if (mode == Mode::Strict) throw ContentError(text);
    warnings.push_back(text);
}

void ReadContext::ProblemAt(const std::string& where, const std::string& message) {
    const auto saved = path;
    // The noted path is already joined text, so it stands in as a single part. The current path is
    // put back even when Problem throws, because enclosing scopes will still pop their own parts
    // from it.
    path = {where};
    try {
        Problem(message);
    } catch (...) {
        path = saved;
        throw;
    }
    path = saved;
}

void ReadContext::ResolveDeferred() {
    // The list is moved out first so that an assignment may queue another without disturbing this
    // loop; such additions wait for the next call. If one assignment throws, the remaining ones
    // are dropped.
    auto pendingList = std::move(deferred);
    deferred.clear();
    for (auto& fn : pendingList) fn();
}

GameObject* CopyContext::Map(GameObject* source) const {
    if (!source) return nullptr;
    auto it = objects.find(source);
    // An object outside the copied hierarchy maps to itself, so the copy goes on referring to the
    // same outside object.
    return it == objects.end() ? source : it->second;
}

Component* CopyContext::Map(Component* source) const {
    if (!source) return nullptr;
    GameObject& owner = source->gameObject();
    auto it = objects.find(&owner);
    if (it == objects.end()) return source;
    // Components are matched by position: the source's third component maps to the third one of
    // the copy. The copy's components must therefore exist, in the same order, before fields are
    // copied; a missing position gives null.
    const auto& src = owner.components();
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == source && i < it->second->components().size())
            return it->second->components()[i].get();
    return nullptr;
}

void ReadFields(const TypeInfo& type, void* target, const Json& object, ReadContext& ctx) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            if (ctx.mode == ReadContext::Mode::Strict) {
                ReadContext::Scope scope(ctx, it.key());
                ctx.Problem(type.name + " has no field \"" + it.key() + "\"");
            }
            continue;
        }
        ReadContext::Scope scope(ctx, it.key());
        // A number beyond every number type, already reported by the parser: the
        // field keeps its value.
        if (it.value().is_discarded()) {
            if (ctx.mode == ReadContext::Mode::Strict) ctx.Problem("number out of range");
            continue;
        }
        // The result of read is ignored on purpose of continuing: in lenient mode a failed member
        // leaves the loop free to read the next one.
        ReadGuarded(ctx, [&] { f->read(target, it.value(), ctx); });
    }
}

Json WriteFields(const TypeInfo& type, const void* target) {
    Json out = Json::object();
    // Base fields come first, so when a derived class reuses a name its value overwrites the
    // base's, matching what FindField would choose on reading.
    for (const FieldInfo* f : type.AllFields()) out[f->name] = f->write(target);
    return out;
}

void CopyFields(const TypeInfo& type, void* dst, const void* src, const CopyContext& ctx) {
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& f : t->fields) f.copy(dst, src, ctx);
}

// ---- codecs defined out of line

bool FieldCodec<Color>::Read(Color& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 255 because the seven-character form has no alpha digits: "#ff8000"
            // gives 255, 128, 0, 255, or about 1, 0.5, 0, 1.
            unsigned parts[4] = {0, 0, 0, 255};
            bool ok = true;
            for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                try {
                    size_t used = 0;
                    parts[i] = unsigned(std::stoul(s.substr(1 + i * 2, 2), &used, 16));
                    // stoul stops quietly at the first non-hex character, so "1g" would pass as 1
                    // without the check that both characters were used.
                    ok = ok && used == 2;
                } catch (...) {
                    ok = false;
                }
            }
            if (ok) {
                v = {parts[0] / 255.f, parts[1] / 255.f, parts[2] / 255.f, parts[3] / 255.f};
                return true;
            }
        }
        ctx.Problem("expected a colour \"#rrggbb\", found " + j.dump());
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // A list of three leaves the fourth entry at 1, making the colour opaque.
        float c[4] = {1, 1, 1, 1};
        if (!detail::ReadFloatArray(j, c, int(j.size()), ctx)) return false;
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
    ctx.Problem("expected a colour [r, g, b(, a)] or \"#rrggbb\", found " + detail::JsonTypeName(j));
    return false;
}

bool FieldCodec<Quat>::Read(Quat& v, const Json& j, ReadContext& ctx) {
    float e[3];
    if (!detail::ReadFloatArray(j, e, 3, ctx)) return false;
    v = math::Euler(e[0], e[1], e[2]);
    return true;
}

Json FieldCodec<Quat>::Write(const Quat& v) {
    // The angles may differ from those first read, since several triples describe one rotation.
    const Vec3 e = math::EulerAngles(v);
    return Json::array({e.x, e.y, e.z});
}

bool FieldCodec<Ref<GameObject>>::Read(Ref<GameObject>& v, const Json& j, ReadContext& ctx) {
    // A path reference writes through this pointer later, so the field's owner must stay at its
    // address until the deferred assignments have run.
    Ref<GameObject>* target = &v;
    return detail::ReadObjectReference(j, ctx, [target](GameObject* o) { *target = o; });
}
Json FieldCodec<Ref<GameObject>>::Write(const Ref<GameObject>& v) { return detail::WriteObjectReference(v.Get()); }
void FieldCodec<Ref<GameObject>>::Copy(Ref<GameObject>& dst, const Ref<GameObject>& src, const CopyContext& ctx) {
    dst = ctx.Map(src.Get());
}

bool FieldCodec<LayerMask>::Read(LayerMask& v, const Json& j, ReadContext& ctx) {
    // JSON values built in code can hold non-negative numbers as signed integers, so both kinds
    // are accepted. Negative numbers and fractions fall through to the final problem.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<int64_t>() >= 0)) {
        const auto n = j.get<uint64_t>();
        if (n > 0xFFFFFFFFull) {
            ctx.Problem("layer mask " + j.dump() + " has more than 32 bits");
            return false;
        }
        v.value = unsigned(n);
        return true;
    }
    if (j.is_array()) {
        // The mask is built apart from the field, so an unknown name leaves the old value. An
        // empty list gives 0, a mask containing no layer.
        unsigned mask = 0;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            // An entry that is not text, or a context without an engine, yields -1 and is reported
            // like an unknown name.
            const int layer =
                j[i].is_string() && ctx.engine ? ctx.engine->project().NameToLayer(j[i].get<std::string>()) : -1;
            if (layer < 0) {
                ctx.Problem("unknown layer " + j[i].dump());
                return false;
            }
            // Each layer number sets one bit: layers 0 and 3 give 1 + 8 = 9. Repeated names change
            // nothing.
            mask |= 1u << layer;
        }
        v.value = mask;
        return true;
    }
    ctx.Problem("expected a list of layer names or a number, found " + detail::JsonTypeName(j));
    return false;
}

}  // namespace rt
