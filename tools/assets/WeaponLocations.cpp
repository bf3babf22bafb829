#include "tools/assets/WeaponLocations.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assets {

bool AddWeaponLocations(nlohmann::ordered_json& document) {
    nlohmann::ordered_json& children = document["children"];
    if (children.is_null()) children = nlohmann::ordered_json::array();
    if (!children.is_array()) throw std::runtime_error("\"children\" of the root is not an array");
    for (const auto& child : children)
        if (child.is_object() && child.value("name", "") == kWeaponLocations) return false;
    // Attached without keeping a world placement and turned as the root: in the
    // root's own frame that is no offset and no turn.
    children.push_back({{"name", kWeaponLocations}, {"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}});
    return true;
}

namespace {
// The indentation of the file's second line, so a rewritten file keeps its look.
int IndentOf(const std::string& text) {
    const size_t line = text.find('\n');
    if (line == std::string::npos) return 2;
    size_t n = 0;
    while (line + 1 + n < text.size() && text[line + 1 + n] == ' ') ++n;
    return n == 0 ? 2 : int(n);
}
}  // namespace

bool AddWeaponLocationsToFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("{}: cannot be read", file.string()));
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    nlohmann::ordered_json document;
    try {
        document = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(fmt::format("{}: not valid JSON: {}", file.string(), e.what()));
    }
    if (!document.is_object()) throw std::runtime_error(fmt::format("{}: the template is not a JSON object", file.string()));
    bool added = false;
    try {
        added = AddWeaponLocations(document);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(fmt::format("{}: {}", file.string(), e.what()));
    }
    if (!added) return false;
    // Written beside the file and moved over it, so a failed write leaves the
    // template as it was.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << document.dump(IndentOf(text)) << '\n';
        if (!out.flush()) throw std::runtime_error(fmt::format("{}: cannot be written", temp.string()));
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) throw std::runtime_error(fmt::format("{}: cannot be replaced: {}", file.string(), ec.message()));
    return true;
}

}  // namespace assets
