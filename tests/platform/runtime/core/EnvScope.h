// Sets an environment variable (or unsets it, for null) for a scope and puts the
// old value back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace rt::test {

class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvScope() {
        if (saved) setenv(name, saved->c_str(), 1);
        else unsetenv(name);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

}  // namespace rt::test
