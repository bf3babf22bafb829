// Parsing goes through nlohmann-json's event interface so that the depth cap holds
// while parsing (a 100,000-deep document parses, then crashes whoever copies,
// prints or builds from it) and so that a number beyond double (1e400), which the
// library's tree builder rejects with an exception of its own, is reported at its
// JSON path. The number type of the parse is long double for that reason; values
// are converted back from their own text, so doubles read exactly as strtod would.
#include "platform/runtime/core/JsonParse.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace rt {
namespace {

// nlohmann-json with a wider float: 1e400 parses, and the reader decides.
using WideJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, long double>;

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included), or npos.
size_t InvalidUtf8At(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned lo = 0x80, hi = 0xbf;  // allowed range of the second byte
        if (c >= 0xc2 && c <= 0xdf) extra = 1;
        else if (c == 0xe0) extra = 2, lo = 0xa0;
        else if (c == 0xed) extra = 2, hi = 0x9f;
        else if (c >= 0xe1 && c <= 0xef) extra = 2;
        else if (c == 0xf0) extra = 3, lo = 0x90;
        else if (c >= 0xf1 && c <= 0xf3) extra = 3;
        else if (c == 0xf4) extra = 3, hi = 0x8f;
        else return i;
        if (i + size_t(extra) >= s.size()) return i;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
            if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xbf)) return i;
        }
        i += size_t(extra) + 1;
    }
    return std::string_view::npos;
}

// Builds an rt::Json tree from the parser's events, like the library's own tree
// builder, with the depth cap and the out-of-range numbers handled.
class Builder {
public:
    Builder(Json& root, int maxDepth, std::string_view source, std::vector<std::string>& warnings)
        : root(root), maxDepth(maxDepth), source(source), warnings(warnings) {}

    bool null() { return Put(Json()); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(std::int64_t v) { return Put(v); }
    bool number_unsigned(std::uint64_t v) { return Put(v); }
    bool number_float(long double, const std::string& text) {
        const double d = std::strtod(text.c_str(), nullptr);
        if (std::isfinite(d)) return Put(d);
        warnings.push_back(fmt::format("{}: {}: number {} is out of range", source, Path(), text));
        // In an object the member stays, as a discarded value that no reader takes,
        // so that readers can tell a bad member from an absent one; in a list the
        // place is kept with null.
        if (!stack.empty() && stack.back().node->is_object()) return Put(Json(Json::value_t::discarded));
        return Put(Json());
    }
    bool string(std::string& v) { return Put(std::move(v)); }
    bool binary(WideJson::binary_t&) { return Put(Json()); }  // never produced by the text parser

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool key(std::string& k) {
        pendingKey = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        error = e.what();
        errorAt = position;
        return false;
    }

    bool tooDeep = false;
    std::string error;
    size_t errorAt = 0;

private:
    struct Level {
        Json* node;
        std::string name;  // the member or "[i]" this level is, for paths
    };

    std::string Path() const {
        std::string p;
        for (size_t i = 1; i < stack.size(); ++i) p += (p.empty() || stack[i].name[0] == '[' ? "" : ".") + stack[i].name;
        std::string last;
        if (!stack.empty()) {
            if (stack.back().node->is_object() && pendingKey) last = *pendingKey;
            else if (stack.back().node->is_array()) last = fmt::format("[{}]", stack.back().node->size());
        }
        if (!last.empty()) p += (p.empty() || last[0] == '[' ? "" : ".") + last;
        return p.empty() ? "(root)" : p;
    }

    // Places a value in the current container (or as the root) and returns where.
    Json* Place(Json&& v, std::string& name) {
        if (stack.empty()) {
            root = std::move(v);
            return &root;
        }
        Json& top = *stack.back().node;
        if (top.is_array()) {
            name = fmt::format("[{}]", top.size());
            top.push_back(std::move(v));
            return &top.back();
        }
        name = pendingKey ? std::move(*pendingKey) : std::string();
        pendingKey.reset();
        Json& slot = top[name];
        slot = std::move(v);
        return &slot;
    }
    bool Put(Json&& v) {
        if (!stack.empty() && stack.back().node->is_object() && !pendingKey) return true;  // dropped member
        std::string name;
        Place(std::move(v), name);
        return true;
    }
    bool Open(Json&& container) {
        if (int(stack.size()) >= maxDepth) {
            tooDeep = true;
            return false;  // stops the parse at once
        }
        std::string name;
        Json* at = Place(std::move(container), name);
        stack.push_back({at, std::move(name)});
        return true;
    }
    bool Close() {
        stack.pop_back();
        return true;
    }

    Json& root;
    int maxDepth;
    std::string_view source;
    std::vector<std::string>& warnings;
    std::vector<Level> stack;
    std::optional<std::string> pendingKey;
};

}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string& error, std::vector<std::string>& warnings,
               std::string_view source, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        error = fmt::format("the document has {} bytes, more than {}", text.size(), limits.maxBytes);
        return false;
    }
    if (const size_t at = InvalidUtf8At(text); at != std::string_view::npos) {
        error = fmt::format("the document is not valid UTF-8 (byte {})", at);
        return false;
    }
    Json root;
    std::vector<std::string> found;
    Builder builder(root, limits.maxDepth, source, found);
    const bool parsed = WideJson::sax_parse(text.begin(), text.end(), &builder);
    if (builder.tooDeep) {
        error = fmt::format("the document nests deeper than {} levels", limits.maxDepth);
        return false;
    }
    if (!parsed) {
        error = builder.error.empty() ? "the document is not JSON" : builder.error;
        return false;
    }
    out = std::move(root);
    warnings.insert(warnings.end(), found.begin(), found.end());
    return true;
}

bool ParseJsonObject(std::string_view text, Json& out, std::string& error, std::vector<std::string>& warnings,
                     std::string_view source, const JsonLimits& limits) {
    Json root;
    std::vector<std::string> found;
    if (!ParseJson(text, root, error, found, source, limits)) return false;
    if (!root.is_object()) {
        error = "the document is " + detail::JsonTypeName(root) + ", not an object";
        return false;
    }
    out = std::move(root);
    warnings.insert(warnings.end(), found.begin(), found.end());
    return true;
}

}  // namespace rt
