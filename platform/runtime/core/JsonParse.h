// Parsing JSON text safely: within a size and a depth, valid UTF-8 only, and with
// numbers beyond every number type (1e400) reported at their JSON path instead of
// thrown. Every JSON document the game reads (content files, scripts, the remote
// documents) goes through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace rt {

struct JsonLimits {
    size_t maxBytes = 4 * 1024 * 1024;
    int maxDepth = 64;  // nested objects and arrays, the top one counting as 1
};

// Parses `text` into `out` within `limits`. An error (not valid UTF-8, not JSON,
// too large, too deep) returns false with `error` set and `out` untouched. A
// number beyond every number type is listed in `warnings` ("source: path: number
// 1e400 is out of range"); in an object it stays as a discarded value, which
// every field reader refuses, and in a list it reads as null.
bool ParseJson(std::string_view text, Json& out, std::string& error, std::vector<std::string>& warnings,
               std::string_view source = "JSON", const JsonLimits& limits = {});

// As ParseJson, and the document must be an object.
bool ParseJsonObject(std::string_view text, Json& out, std::string& error, std::vector<std::string>& warnings,
                     std::string_view source = "JSON", const JsonLimits& limits = {});

}  // namespace rt
