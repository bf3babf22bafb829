// Reads a JSON document into a plain record (or a data asset) through its
// reflection table, leniently: members are matched by exact name, absent ones keep
// the record's defaults, a member of the wrong type or a number that does not fit
// keeps the default and becomes a warning, unknown members are ignored. Only a
// document that cannot be read at all is an error, and then the record is left as
// it was.
//
//   QX_RemoteSettings settings;
//   const auto read = rt::ReadJson(request->text(), settings);
//   if (!read) rt::log::Error("Remote settings: {}", read.error);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace rt {

struct JsonLimits {
    size_t maxBytes = 4 * 1024 * 1024;
    int maxDepth = 64;  // nested objects and arrays, the top object counting as 1
};

struct JsonReadResult {
    bool ok = false;
    std::string error;                  // why nothing was read
    std::vector<std::string> warnings;  // "path: problem" for each member that kept its default
    explicit operator bool() const { return ok; }
};

// Parses `text` into a JSON object within `limits`. An error (not valid UTF-8, not
// JSON, not an object, too large, too deep) returns false with `error` set.
// Numbers beyond every number type (1e400) are left out of their object (or null
// in an array) and listed in `warnings`.
// `source` names the document in messages ("source: path: problem").
bool ParseJsonObject(std::string_view text, Json& out, std::string& error, std::vector<std::string>& warnings,
                     std::string_view source = "JSON", const JsonLimits& limits = {});

// Fills `record` of type `type` from `text`. `record` is only touched when the
// document can be read.
JsonReadResult ReadJson(std::string_view text, const TypeInfo& type, void* record, std::string_view source = "JSON",
                        const JsonLimits& limits = {});

template <typename R>
JsonReadResult ReadJson(std::string_view text, R& record, std::string_view source = "JSON", const JsonLimits& limits = {}) {
    return ReadJson(text, R::StaticType(), &record, source, limits);
}

// Fills `record` from an object that has already been parsed; returns the warnings.
std::vector<std::string> ReadJsonObject(const Json& object, const TypeInfo& type, void* record,
                                        std::string_view source = "JSON");

}  // namespace rt
