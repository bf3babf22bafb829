// The argument of a call by name: a message, a delayed call or a hook event.
#pragma once

#include <string>
#include <variant>

#include "platform/runtime/core/Handle.h"

namespace rt {

class GameObject;

enum class ValueKind { None, Bool, Int, Float, String, Object };

class Value {
public:
    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(i) {}
    Value(float f) : v(f) {}
    Value(double d) : v(float(d)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(GameObject* o);

    ValueKind Kind() const { return ValueKind(v.index()); }
    bool IsNone() const { return v.index() == 0; }
    bool AsBool() const;
    int AsInt() const;  // floats truncate toward zero
    float AsFloat() const;
    std::string AsString() const;
    GameObject* AsObject() const;
    // Converts to the kind a method takes; false when the kinds cannot meet.
    bool ConvertsTo(ValueKind kind) const;

private:
    std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>> v;
};

}  // namespace rt
