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

#include "platform/runtime/core/JsonParse.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

struct JsonReadResult {
    bool ok = false;
    std::string error;                  // why nothing was read
    std::vector<std::string> warnings;  // "path: problem" for each member that kept its default
    explicit operator bool() const { return ok; }
};

// Fills `record` of type `type` from `text`. `record` is only touched when the
// document can be read.
JsonReadResult ReadJson(std::string_view text, const TypeInfo& type, void* record, std::string_view source = "JSON",
                        const JsonLimits& limits = {});

template <typename R>
JsonReadResult ReadJson(std::string_view text, R& record, std::string_view source = "JSON", const JsonLimits& limits = {}) {
    return ReadJson(text, R::StaticType(), &record, source, limits);
}

// Fills `record` from an object that has already been parsed; returns the warnings.
// Templates and layers named in it are the engine's (data assets name templates);
// without one, naming them is a problem.
std::vector<std::string> ReadJsonObject(const Json& object, const TypeInfo& type, void* record,
                                        std::string_view source = "JSON", Engine* engine = nullptr);

}  // namespace rt
