// The "Weapon Locations" authoring aid for vehicle templates: gives a vehicle's
// root object an empty child of that name, at local position zero and turned as
// the root, under which the mount points of its weapons are laid out.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace assets {

inline constexpr const char* kWeaponLocations = "Weapon Locations";

// Adds the child to a template document when its root has no direct child of that
// name. True when it was added; false when one was there already.
bool AddWeaponLocations(nlohmann::ordered_json& document);

// Reads the template file, adds the child and writes the file back in the file's
// own indentation. True when the file changed. Throws std::runtime_error naming
// the file when it cannot be read, parsed or written, or is not an object.
bool AddWeaponLocationsToFile(const std::filesystem::path& file);

}  // namespace assets
