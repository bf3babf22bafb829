/*
 * Carries out the prefs command line on the store in a given folder. RunPrefsCommand checks the
 * operation and the number of arguments before it opens the store, then lists, reads, writes or
 * deletes. Results go to `out` and complaints to `err`. The return value serves as exit code: 0
 * for done, 1 when a key, a value or the store is the problem, 2 when the command line itself is
 * wrong.
 */
#include "platform/runtime/services/PrefsCommand.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <cmath>
#include <ostream>

#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/services/PrefsStore.h"

namespace rt {
namespace {

constexpr const char* kUsage =
    "usage: deadaxle prefs list\n"
    "       deadaxle prefs get KEY\n"
    "       deadaxle prefs set KEY int|float|string VALUE\n"
    "       deadaxle prefs delete KEY\n"
    "       deadaxle prefs delete-all\n";

// The whole of [first, last) as a float, in the form std::from_chars reads. The
// browser build's library has no floating-point from_chars; there the C reader
// stands in, refusing what from_chars would refuse but strtof takes (leading
// space or sign, hexadecimal, inf and nan).
bool ParseFloat(const char* first, const char* last, float& v) {
#if defined(__cpp_lib_to_chars)
    // from_chars stops at the first character it cannot use, so "1.5x" leaves ptr short of last
    // and is refused.
    const auto r = std::from_chars(first, last, v);
    return r.ec == std::errc() && r.ptr == last;
#else
    // strtof needs a terminated string, which [first, last) need not be.
    const std::string text(first, last);
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
        return false;
    // Letters other than e and E are refused, which rules out hexadecimal, inf and nan before
    // strtof sees them.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+'))
            return false;
    char* end = nullptr;
    // strtof sets errno only on trouble, so an ERANGE left by an earlier call would otherwise
    // refuse a good number.
    errno = 0;
    v = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
#endif
}

// One entry per line, tab-separated; escapes keep a key or text on its line and
// keep control characters (a terminal's escape sequences among them) from
// reaching the terminal: C0 controls and DEL as \xHH, C1 controls as \uHHHH.
std::string Escaped(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        // The backslash is doubled so that the output stays unambiguous: a real tab prints as \t,
        // a backslash followed by a t as \\t.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += fmt::format("\\x{:02x}", c);
            } else if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(s[i + 1]) <= 0x9f) {
                out += fmt::format("\\u{:04x}", static_cast<unsigned char>(s[++i]));
            } else {
                // Other bytes pass unchanged, so ordinary UTF-8 text stays readable.
                out += char(c);
            }
        }
    }
    return out;
}

// The kind must match the alternative held in value, or std::get throws. Floats use fmt's shortest
// form that reads back the same, so 0.1 prints as 0.1 and not 0.100000.
std::string ValueText(const PrefEntry& e) {
    switch (e.kind) {
    case PrefKind::Int: return std::to_string(std::get<int>(e.value));
    case PrefKind::Float: return fmt::format("{}", std::get<float>(e.value));
    case PrefKind::String: return std::get<std::string>(e.value);
    }
    return {};
}

// A linear search by exact key; nullopt when no entry has it.
std::optional<PrefEntry> Find(PrefsStore& store, const std::string& key) {
    for (auto& e : store.Entries())
        if (e.key == key) return std::move(e);
    return std::nullopt;
}

// Parses the text completely before touching the store, so a refused value leaves the old one in
// place. Returns the exit code: 1 for a bad value or a failed write, 2 for an unknown kind.
int Set(PrefsStore& store, const std::string& key, const std::string& kind, const std::string& text,
        std::ostream& err) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool ok;
    if (kind == "int") {
        int v = 0;
        const auto r = std::from_chars(first, last, v);
        // Both tests are needed: ec catches empty text and numbers out of range, ptr catches
        // leftovers as in "12abc". A leading plus is refused too.
        if (r.ec != std::errc() || r.ptr != last) {
            err << "\"" << text << "\" is not a whole number from " << std::numeric_limits<int>::min() << " to "
                << std::numeric_limits<int>::max() << "\n";
            return 1;
        }
        ok = store.SetInt(key, v);
    } else if (kind == "float") {
        float v = 0;
        // from_chars itself reads "inf" and "nan", so isfinite is what turns them away.
        if (!ParseFloat(first, last, v) || !std::isfinite(v)) {
            err << "\"" << text << "\" is not a finite number that fits a float\n";
            return 1;
        }
        ok = store.SetFloat(key, v);
    } else if (kind == "string") {
        ok = store.SetString(key, text);
    } else {
        err << "unknown kind \"" << kind << "\": use int, float or string\n" << kUsage;
        return 2;
    }
    if (!ok) {
        err << "Cannot write to " << store.file().string() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunPrefsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string op = args.empty() ? "" : args[0];
    // The number of arguments including the operation itself, so "set KEY int 5" needs 4. 0 stands
    // for an unknown operation.
    const size_t want = op == "list" || op == "delete-all" ? 1 : op == "get" || op == "delete" ? 2 : op == "set" ? 4 : 0;
    if (want == 0 || args.size() != want) {
        // A known operation with the wrong number of arguments gets the usage text alone.
        if (!op.empty() && want == 0) err << "unknown operation \"" << op << "\"\n";
        err << kUsage;
        return 2;
    }

    PrefsStore store(folder);
    // Without this check changes would go to memory and be lost when the command ends, while the
    // exit code reported success.
    if (store.inMemory()) {
        err << "Cannot open the store in " << store.folder().string() << "\n";
        return 1;
    }

    if (op == "list") {
        for (const auto& e : store.Entries())
            out << Escaped(e.key) << '\t' << PrefKindName(e.kind) << '\t' << Escaped(ValueText(e)) << '\n';
        return 0;
    }
    if (op == "get") {
        const auto e = Find(store, args[1]);
        if (!e) {
            err << "No key \"" << args[1] << "\"\n";
            return 1;
        }
        out << ValueText(*e) << '\n';
        return 0;
    }
    if (op == "set") return Set(store, args[1], args[2], args[3], err);
    if (op == "delete") {
        // Asked first so that a missing key and a failed write give different messages.
        if (!store.HasKey(args[1])) {
            err << "No key \"" << args[1] << "\"\n";
            return 1;
        }
        if (!store.DeleteKey(args[1])) {
            err << "Cannot write to " << store.file().string() << "\n";
            return 1;
        }
        return 0;
    }
    // delete-all
    if (!store.DeleteAll()) {
        err << "Cannot write to " << store.file().string() << "\n";
        return 1;
    }
    // Only delete-all gets this far: the check of `want` admits no other word, and the branches
    // above return.
    return 0;
}

}  // namespace rt
