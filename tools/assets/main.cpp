// deadaxle-assets: authoring commands that edit the game's asset files in place.
//
//   deadaxle-assets [--assets DIR] add-weapon-locations TEMPLATE
//
// TEMPLATE is a template name (assets/templates/TEMPLATE.json) or a path to a
// .json file.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "tools/assets/WeaponLocations.h"

int main(int argc, char** argv) {
    CLI::App app{"Authoring commands for Dead Axle's asset files"};
    std::string assetsDir = DEADAXLE_ASSETS_DIR;
    app.add_option("--assets", assetsDir, "the assets folder");
    app.require_subcommand(1);
    std::string templateName;
    CLI::App* add = app.add_subcommand(
        "add-weapon-locations", "give a vehicle template's root a \"Weapon Locations\" child for its mount points");
    add->add_option("TEMPLATE", templateName, "template name or .json path")->required();
    CLI11_PARSE(app, argc, argv);

    std::filesystem::path file = templateName;
    if (file.extension() != ".json") file = std::filesystem::path(assetsDir) / "templates" / (templateName + ".json");
    try {
        const bool added = assets::AddWeaponLocationsToFile(file);
        std::cout << file.string() << (added ? ": added \"Weapon Locations\"" : ": already has \"Weapon Locations\"")
                  << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
