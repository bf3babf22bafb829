// Reflection: a table per class of its fields and methods by name. The one table
// serves the scene and template loaders, the JSON reader into plain records, copies
// of objects, messages and delayed calls by name, hook events and the developer
// overlay.
//
// [SECTION] Type and field tables
// [SECTION] Reading and copying contexts
// [SECTION] Codecs: how each kind of field is read, written and copied
// [SECTION] TypeBuilder and the RT_TYPE / RT_REFLECT macros
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Value.h"

namespace rt {

using Json = nlohmann::json;
class GameObject;
class Component;
class Behaviour;
struct TypeInfo;

// ---------------------------------------------------------------------------
// [SECTION] Type and field tables
// ---------------------------------------------------------------------------

enum class FieldKind {
    Bool, Int, Float, String, Enum, Vec2, Vec3, Vec4, Color, Rotation,
    Array, Record, ObjectRef, ComponentRef, LayerMask, HookEvent, Other
};

class Engine;
struct ReadContext;
struct CopyContext;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Other;
    const TypeInfo* recordType = nullptr;  // for Record fields
    std::function<bool(void* owner, const Json& value, ReadContext& ctx)> read;
    std::function<Json(const void* owner)> write;
    std::function<void(void* dst, const void* src, const CopyContext& ctx)> copy;
    std::function<void*(void* owner)> address;  // the member itself, for the overlay
};

struct MethodInfo {
    std::string name;
    ValueKind argument = ValueKind::None;
    std::function<void(void* owner, const Value& arg)> invoke;
};

// Which per-frame callbacks a behaviour class overrides; the engine only lists a
// behaviour for the phases it takes part in.
enum CallbackMask : unsigned {
    kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4,
};

class Reflected;

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Reflected>()> create;  // null for plain records
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    unsigned callbacks = 0;
    bool isComponent = false;

    const FieldInfo* FindField(std::string_view fieldName) const;    // own, then base
    const MethodInfo* FindMethod(std::string_view methodName) const; // own, then base
    bool IsA(const TypeInfo& other) const;
    // Every field, base classes first.
    std::vector<const FieldInfo*> AllFields() const;
};

// Base of reflected classes that are created by name: components and data assets.
class Reflected : public Trackable {
public:
    virtual const TypeInfo& Type() const = 0;
    // Called after code that knows this object only through its reflection table (an
    // animation's field track, the developer overlay, a vehicle's paint) has written
    // to its fields, so that what the object worked out from them is worked out anew.
    virtual void OnFieldsWritten() {}
};

namespace types {
void Register(const TypeInfo& type);
const TypeInfo* Find(std::string_view name);
std::vector<const TypeInfo*> All();
}  // namespace types

// ---------------------------------------------------------------------------
// [SECTION] Reading and copying contexts
// ---------------------------------------------------------------------------

// Raised for bad content while reading strictly (scenes, templates, data assets).
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State while reading JSON into fields: the source and the JSON path for messages,
// how strict to be, and the references that are resolved once every object exists.
struct ReadContext {
    enum class Mode {
        Strict,   // any problem is a ContentError naming the source and the path
        Lenient,  // a bad member keeps its default and becomes a warning
    };
    Mode mode = Mode::Strict;
    std::string source;
    std::vector<std::string> path;
    std::vector<std::string> warnings;
    // Finds an object by a path written in the content (scenes: from the scene root;
    // templates: from the template root). Set by the loaders.
    std::function<GameObject*(std::string_view path)> findObject;
    // Finds a template's root object by template name. Set by the loaders.
    std::function<GameObject*(std::string_view name)> findTemplate;
    // The engine the content is read into, whose project names the layers. Set by
    // the loaders; without one a layer given by name is a problem.
    Engine* engine = nullptr;
    std::vector<std::function<void()>> deferred;  // reference assignments

    std::string PathText() const;
    // Reports a problem at the current path; throws in strict mode.
    void Problem(const std::string& message);
    // The same at a path noted earlier (for checks that run once every object exists).
    void ProblemAt(const std::string& where, const std::string& message);
    struct Scope {
        ReadContext& ctx;
        Scope(ReadContext& c, std::string part) : ctx(c) { ctx.path.push_back(std::move(part)); }
        ~Scope() { ctx.path.pop_back(); }
    };
    // Runs the deferred reference assignments.
    void ResolveDeferred();
};

// Runs `read`; an exception of the JSON library (a member of an unexpected type met
// by a reader that did not check it) becomes a problem at the current path, so
// that broken content never escapes as a library error without file and path.
template <typename Fn> void ReadGuarded(ReadContext& ctx, Fn&& read) {
    try {
        read();
    } catch (const Json::exception& e) {
        ctx.Problem(e.what());
    }
}

// While copying objects: maps each source object to its copy so that references
// inside the copied hierarchy point at the copies.
struct CopyContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    GameObject* Map(GameObject* source) const;
    Component* Map(Component* source) const;
};

// Reads a JSON object into a reflected record or component, member by member.
// Unknown members are problems in strict mode and ignored in lenient mode.
void ReadFields(const TypeInfo& type, void* target, const Json& object, ReadContext& ctx);
Json WriteFields(const TypeInfo& type, const void* target);
void CopyFields(const TypeInfo& type, void* dst, const void* src, const CopyContext& ctx);

// ---------------------------------------------------------------------------
// [SECTION] Codecs
// ---------------------------------------------------------------------------

template <typename V, typename = void> struct FieldCodec;  // specialise per field type

namespace detail {
template <typename T, typename = void> struct HasStaticType : std::false_type {};
template <typename T>
struct HasStaticType<T, std::void_t<decltype(T::StaticType())>> : std::true_type {};
std::string JsonTypeName(const Json& j);
bool ReadFloatArray(const Json& j, float* out, int n, ReadContext& ctx);
// Named enum tables, filled by RT_ENUM.
const std::vector<std::string>* EnumNames(const std::type_info& type);
void RegisterEnumNames(const std::type_info& type, std::vector<std::string> names);
GameObject* ObjectOfComponent(Component* c);
Component* FindComponentOfType(GameObject* o, const TypeInfo& type);
template <typename T> using IsComponentType = std::is_base_of<Component, T>;
}  // namespace detail

template <> struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static bool Read(bool& v, const Json& j, ReadContext& ctx) {
        if (!j.is_boolean()) {
            ctx.Problem("expected true or false, found " + detail::JsonTypeName(j));
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static Json Write(const bool& v) { return v; }
};

template <typename I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static bool Read(I& v, const Json& j, ReadContext& ctx) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                const auto u = j.get<uint64_t>();
                if (u > uint64_t(std::numeric_limits<I>::max())) {
                    ctx.Problem("number " + j.dump() + " does not fit the field");
                    return false;
                }
                v = I(u);
                return true;
            }
            const auto s = j.get<int64_t>();
            if (s < int64_t(std::numeric_limits<I>::min()) ||
                (s > 0 && uint64_t(s) > uint64_t(std::numeric_limits<I>::max()))) {
                ctx.Problem("number " + j.dump() + " does not fit the field");
                return false;
            }
            v = I(s);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= double(std::numeric_limits<I>::min()) &&
                d <= double(std::numeric_limits<I>::max())) {
                v = I(d);
                return true;
            }
            ctx.Problem("expected a whole number, found " + j.dump());
            return false;
        }
        ctx.Problem("expected a whole number, found " + detail::JsonTypeName(j));
        return false;
    }
    static Json Write(const I& v) { return v; }
};

template <typename F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static bool Read(F& v, const Json& j, ReadContext& ctx) {
        if (!j.is_number()) {
            ctx.Problem("expected a number, found " + detail::JsonTypeName(j));
            return false;
        }
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<F>::max())) {
            ctx.Problem("number " + j.dump() + " does not fit the field");
            return false;
        }
        v = F(d);
        return true;
    }
    static Json Write(const F& v) { return v; }
};

template <> struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool Read(std::string& v, const Json& j, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.Problem("expected a text, found " + detail::JsonTypeName(j));
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

template <int N, typename V> struct VectorCodec {
    static bool Read(V& v, const Json& j, ReadContext& ctx) {
        float tmp[N];
        if (!detail::ReadFloatArray(j, tmp, N, ctx)) return false;
        for (int i = 0; i < N; ++i) v[i] = tmp[i];
        return true;
    }
    static Json Write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
template <> struct FieldCodec<Vec2> : VectorCodec<2, Vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldCodec<Vec3> : VectorCodec<3, Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldCodec<Vec4> : VectorCodec<4, Vec4> { static constexpr FieldKind kind = FieldKind::Vec4; };

// Colours read as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static bool Read(Color& v, const Json& j, ReadContext& ctx);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

// Rotations read as Euler angles in degrees [x, y, z].
template <> struct FieldCodec<Quat> {
    static constexpr FieldKind kind = FieldKind::Rotation;
    static bool Read(Quat& v, const Json& j, ReadContext& ctx);
    static Json Write(const Quat& v);
};

// Enums read by name (as declared with RT_ENUM) or by number.
template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static bool Read(E& v, const Json& j, ReadContext& ctx) {
        const auto* names = detail::EnumNames(typeid(E));
        if (j.is_string() && names) {
            for (size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == j.get<std::string>()) {
                    v = E(i);
                    return true;
                }
            ctx.Problem("unknown value " + j.dump());
            return false;
        }
        if (j.is_number_integer()) {
            const auto n = j.get<int64_t>();
            if (names && (n < 0 || size_t(n) >= names->size())) {
                ctx.Problem("value " + j.dump() + " is out of range");
                return false;
            }
            v = E(n);
            return true;
        }
        ctx.Problem("expected a name, found " + detail::JsonTypeName(j));
        return false;
    }
    static Json Write(const E& v) {
        const auto* names = detail::EnumNames(typeid(E));
        const auto i = size_t(v);
        if (names && i < names->size()) return (*names)[i];
        return int(v);
    }
};

template <typename V> struct FieldCodec<std::vector<V>> {
    static constexpr FieldKind kind = FieldKind::Array;
    static bool Read(std::vector<V>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.Problem("expected a list, found " + detail::JsonTypeName(j));
            return false;
        }
        std::vector<V> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            if (!FieldCodec<V>::Read(out[i], j[i], ctx)) out[i] = V{};
        }
        v = std::move(out);
        return true;
    }
    static Json Write(const std::vector<V>& v) {
        Json a = Json::array();
        for (const V& e : v) a.push_back(FieldCodec<V>::Write(e));
        return a;
    }
    static void Copy(std::vector<V>& dst, const std::vector<V>& src, const CopyContext& ctx) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) CodecCopy<V>(dst[i], src[i], ctx);
    }
    template <typename X> static void CodecCopy(X& d, const X& s, const CopyContext& ctx);
};

// Plain records: structs that declare RT_RECORD and reflect their fields.
template <typename R>
struct FieldCodec<R, std::enable_if_t<detail::HasStaticType<R>::value && !std::is_base_of_v<Reflected, R>>> {
    static constexpr FieldKind kind = FieldKind::Record;
    static bool Read(R& v, const Json& j, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.Problem("expected an object, found " + detail::JsonTypeName(j));
            return false;
        }
        ReadFields(R::StaticType(), &v, j, ctx);
        return true;
    }
    static Json Write(const R& v) { return WriteFields(R::StaticType(), &v); }
    static void Copy(R& dst, const R& src, const CopyContext& ctx) {
        CopyFields(R::StaticType(), &dst, &src, ctx);
    }
};

// References to objects: "path/in/the/file" or {"template": "Name"} or null.
template <> struct FieldCodec<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static bool Read(Ref<GameObject>& v, const Json& j, ReadContext& ctx);
    static Json Write(const Ref<GameObject>& v);
    static void Copy(Ref<GameObject>& dst, const Ref<GameObject>& src, const CopyContext& ctx);
};

namespace detail {
// Resolves a reference written in content to an object; false (after reporting)
// when it cannot. `then` runs when the reference resolves, at once for templates or
// once every object of the file exists for paths.
bool ReadObjectReference(const Json& j, ReadContext& ctx, std::function<void(GameObject*)> then);
Json WriteObjectReference(GameObject* o);
}  // namespace detail

// References to components: as object references; the component of the field's
// type on that object. {"template": "Name"} refers to the template root's component.
template <typename C>
struct FieldCodec<Ref<C>, std::enable_if_t<detail::IsComponentType<C>::value>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static bool Read(Ref<C>& v, const Json& j, ReadContext& ctx) {
        Ref<C>* target = &v;
        const std::string where = ctx.PathText();
        ReadContext* c = &ctx;
        return detail::ReadObjectReference(j, ctx, [target, c, where](GameObject* o) {
            if (!o) {
                *target = nullptr;
                return;
            }
            Component* comp = detail::FindComponentOfType(o, C::StaticType());
            if (!comp) {
                c->Problem(where + ": the object has no " + C::StaticType().name);
                return;
            }
            *target = static_cast<C*>(comp);
        });
    }
    static Json Write(const Ref<C>& v) {
        return v ? detail::WriteObjectReference(detail::ObjectOfComponent(v.Get())) : Json();
    }
    static void Copy(Ref<C>& dst, const Ref<C>& src, const CopyContext& ctx) {
        dst = static_cast<C*>(ctx.Map(static_cast<Component*>(src.Get())));
    }
};

// Layer masks: a list of layer names, or a number.
struct LayerMask {
    unsigned value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};
template <> struct FieldCodec<LayerMask> {
    static constexpr FieldKind kind = FieldKind::LayerMask;
    static bool Read(LayerMask& v, const Json& j, ReadContext& ctx);
    static Json Write(const LayerMask& v) { return v.value; }
};

// Codecs without their own Copy copy by assignment.
template <typename V, typename = void> struct HasCopy : std::false_type {};
template <typename V>
struct HasCopy<V, std::void_t<decltype(FieldCodec<V>::Copy(std::declval<V&>(), std::declval<const V&>(),
                                                           std::declval<const CopyContext&>()))>>
    : std::true_type {};

template <typename V> void CopyValue(V& dst, const V& src, const CopyContext& ctx) {
    if constexpr (HasCopy<V>::value) FieldCodec<V>::Copy(dst, src, ctx);
    else dst = src;
}

template <typename V>
template <typename X>
void FieldCodec<std::vector<V>>::CodecCopy(X& d, const X& s, const CopyContext& ctx) {
    CopyValue<X>(d, s, ctx);
}

// ---------------------------------------------------------------------------
// [SECTION] TypeBuilder and macros
// ---------------------------------------------------------------------------

template <typename T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    template <typename V> TypeBuilder& Field(std::string name, V T::*member) {
        return AddField<V>(std::move(name), [member](auto& o) -> auto& { return o.*member; });
    }
    // A field kept in a record member of T (a definition the object fills in and
    // hands on as a whole), listed under T's own name.
    template <typename R, typename V> TypeBuilder& Field(std::string name, R T::*record, V R::*member) {
        return AddField<V>(std::move(name), [record, member](auto& o) -> auto& { return (o.*record).*member; });
    }

    TypeBuilder& Method(std::string name, void (T::*m)()) {
        info.methods.push_back({std::move(name), ValueKind::None,
                                [m](void* o, const Value&) { (static_cast<T*>(o)->*m)(); }});
        return *this;
    }
    template <typename A> TypeBuilder& Method(std::string name, void (T::*m)(A)) {
        using Arg = std::remove_cvref_t<A>;
        ValueKind kind;
        if constexpr (std::is_same_v<Arg, bool>) kind = ValueKind::Bool;
        else if constexpr (std::is_integral_v<Arg>) kind = ValueKind::Int;
        else if constexpr (std::is_floating_point_v<Arg>) kind = ValueKind::Float;
        else if constexpr (std::is_same_v<Arg, std::string>) kind = ValueKind::String;
        else if constexpr (std::is_same_v<Arg, GameObject*>) kind = ValueKind::Object;
        else static_assert(sizeof(Arg) == 0, "methods called by name take bool, int, float, string or GameObject*");
        info.methods.push_back({std::move(name), kind, [m](void* o, const Value& v) {
            T* self = static_cast<T*>(o);
            if constexpr (std::is_same_v<Arg, bool>) (self->*m)(v.AsBool());
            else if constexpr (std::is_integral_v<Arg>) (self->*m)(Arg(v.AsInt()));
            else if constexpr (std::is_floating_point_v<Arg>) (self->*m)(Arg(v.AsFloat()));
            else if constexpr (std::is_same_v<Arg, std::string>) (self->*m)(v.AsString());
            else (self->*m)(v.AsObject());
        }});
        return *this;
    }

    // A method whose result is dropped (a coroutine starter, a getter).
    template <typename R> TypeBuilder& Method(std::string name, R (T::*m)()) {
        info.methods.push_back({std::move(name), ValueKind::None,
                                [m](void* o, const Value&) { (void)(static_cast<T*>(o)->*m)(); }});
        return *this;
    }

    static const TypeInfo& Build(const char* name, void (*describe)(TypeBuilder<T>&));

private:
    // `at(owner)` is the field's value in an owner, const in a const one.
    template <typename V, typename At> TypeBuilder& AddField(std::string name, At at) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<V>::kind;
        if constexpr (FieldCodec<V>::kind == FieldKind::Record) f.recordType = &V::StaticType();
        f.read = [at](void* o, const Json& j, ReadContext& ctx) {
            return FieldCodec<V>::Read(at(*static_cast<T*>(o)), j, ctx);
        };
        f.write = [at](const void* o) {
            return FieldCodec<V>::Write(at(*static_cast<const T*>(o)));
        };
        f.copy = [at](void* d, const void* s, const CopyContext& ctx) {
            CopyValue<V>(at(*static_cast<T*>(d)), at(*static_cast<const T*>(s)), ctx);
        };
        f.address = [at](void* o) -> void* { return &at(*static_cast<T*>(o)); };
        info.fields.push_back(std::move(f));
        return *this;
    }

    TypeInfo& info;
};

namespace detail {
void FillBehaviourCallbacks(TypeInfo& info, bool update, bool lateUpdate, bool fixedUpdate);
}

}  // namespace rt

// Inside a class that derives (directly or not) from rt::Reflected.
#define RT_TYPE(Class, Base)                                                       \
public:                                                                            \
    using Super = Base;                                                            \
    template <typename> friend class ::rt::TypeBuilder;                            \
    static const ::rt::TypeInfo& StaticType();                                     \
    const ::rt::TypeInfo& Type() const override { return StaticType(); }           \
    static void RtDescribe(::rt::TypeBuilder<Class>& t);                           \
                                                                                   \
private:

// Inside a plain struct read from JSON.
#define RT_RECORD(Class)                                                           \
public:                                                                            \
    static const ::rt::TypeInfo& StaticType();                                     \
    static void RtDescribe(::rt::TypeBuilder<Class>& t);

// In the class's source file, followed by a block that describes it with `t`
// (a member function, so private fields can be listed).
#define RT_REFLECT(Class)                                                          \
    const ::rt::TypeInfo& Class::StaticType() {                                    \
        static const ::rt::TypeInfo& info =                                        \
            ::rt::TypeBuilder<Class>::Build(#Class, &Class::RtDescribe);           \
        return info;                                                               \
    }                                                                              \
    void Class::RtDescribe([[maybe_unused]] ::rt::TypeBuilder<Class>& t)

// Names of an enum's values in declaration order (values must be 0, 1, 2, ...).
#define RT_ENUM(Enum, ...)                                                         \
    static const bool RtEnum_##Enum = [] {                                         \
        ::rt::detail::RegisterEnumNames(typeid(Enum), {__VA_ARGS__});              \
        return true;                                                               \
    }()

#include "platform/runtime/core/TypeBuilder.inl"
