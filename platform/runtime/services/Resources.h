// Data assets by name: assets/resources/<name>.json holds {"class": "QX_Settings",
// field: value, ...}. Each file is read once and kept; loading it as a class that
// the file does not name gives null and an error line.
//
//   const auto* settings = rt::Resources::Load<QX_Settings>("QX_Settings");
#pragma once

#include <filesystem>
#include <string_view>
#include <type_traits>

#include "platform/runtime/core/DataAsset.h"

namespace rt {

class Resources {
public:
    // The asset, kept until UnloadAll; null (with an error logged) when the file is
    // missing or unreadable, or names a class that is not T or derived from it.
    // Members that cannot be read keep their defaults, with a warning each.
    template <typename T> static T* Load(std::string_view name) {
        static_assert(std::is_base_of_v<DataAsset, T>, "resources are data assets");
        return static_cast<T*>(Load(name, T::StaticType()));
    }
    static DataAsset* Load(std::string_view name, const TypeInfo& type);

    // The assets folder (holding resources/). Unset, it is the current engine's.
    static void SetAssetsFolder(std::filesystem::path folder);
    // Forgets every loaded asset; pointers handed out before are no longer valid.
    static void UnloadAll();
};

}  // namespace rt
