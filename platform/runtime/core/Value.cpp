/*
 * Reads a held value as the type a caller wants, giving false, 0, an empty string or null where
 * the kinds do not meet. That result looks like a real value, so ConvertsTo() is the way to tell a
 * mismatch beforehand.
 */
#include "platform/runtime/core/Value.h"

#include <cmath>

#include "platform/runtime/core/GameObject.h"

namespace rt {

Value::Value(GameObject* o) : v(Ref<GameObject>(o)) {}

bool Value::AsBool() const {
    switch (Kind()) {
    case ValueKind::Bool: return std::get<bool>(v);
    case ValueKind::Int: return std::get<int>(v) != 0;
    case ValueKind::Float: return std::get<float>(v) != 0;
    // The text must match exactly: "True" and "1" read as false.
    case ValueKind::String: return std::get<std::string>(v) == "true";
    case ValueKind::Object: return std::get<Ref<GameObject>>(v) != nullptr;
    default: return false;
    }
}

int Value::AsInt() const {
    switch (Kind()) {
    case ValueKind::Bool: return std::get<bool>(v) ? 1 : 0;
    case ValueKind::Int: return std::get<int>(v);
    case ValueKind::Float: return int(std::trunc(std::get<float>(v)));
    default: return 0;
    }
}

float Value::AsFloat() const {
    switch (Kind()) {
    case ValueKind::Bool: return std::get<bool>(v) ? 1.f : 0.f;
    case ValueKind::Int: return float(std::get<int>(v));
    case ValueKind::Float: return std::get<float>(v);
    default: return 0;
    }
}

std::string Value::AsString() const {
    switch (Kind()) {
    case ValueKind::String: return std::get<std::string>(v);
    case ValueKind::Bool: return std::get<bool>(v) ? "true" : "false";
    case ValueKind::Int: return std::to_string(std::get<int>(v));
    case ValueKind::Float: return std::to_string(std::get<float>(v));
    default: return {};
    }
}

GameObject* Value::AsObject() const {
    return Kind() == ValueKind::Object ? std::get<Ref<GameObject>>(v).Get() : nullptr;
}

bool Value::ConvertsTo(ValueKind kind) const {
    const ValueKind k = Kind();
    // A target of None accepts whatever is held, since there is no argument to convert it to.
    if (kind == ValueKind::None || k == kind) return true;
    const bool numeric = k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::Float;
    switch (kind) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::Float: return numeric;
    case ValueKind::String: return numeric;
    // A missing value may stand for an object, because AsObject() then returns null. Numbers and
    // strings may not.
    case ValueKind::Object: return k == ValueKind::None;
    default: return false;
    }
}

}  // namespace rt
