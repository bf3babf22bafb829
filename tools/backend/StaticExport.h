// The production form of the development backend's content: a folder of static
// files that any web server, object store or CDN can serve at a chosen address.
//
//   const auto result = backend::ExportStaticTree({.root = "assets/backend", .dir = "out",
//                                                  .baseUrl = "https://cdn.example.com/deadaxle"});
//
// Every file the backend would serve from its root (documents and pictures, found by
// walking the root, so new content is exported too) is written to the same path,
// "${BASE}" in documents becoming the base address. Beside them: the geolocation
// answer for one country (`geolocation`), a landing page for each promotion link the
// documents name (`links/<name>`), and README.md on serving the tree.
//
// The documents hold the blocks of every region, and the game picks its block by its
// stored region, so one tree serves all regions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

struct ExportOptions {
    std::filesystem::path root;  // the backend's content (assets/backend)
    std::filesystem::path dir;   // the tree; must be missing or empty
    std::string baseUrl;         // where the tree will be served, see IsValidBaseUrl
    std::string country = "GB";  // the geolocation answer, as BackendOptions::country
    std::filesystem::path web;   // the browser build's page (kWebPageFiles), written under play/ when set
};

// The files of the browser build's page, as the web preset leaves them in build/web/app.
inline constexpr const char* kWebPageFiles[] = {"index.html", "deadaxle-page.js", "deadaxle.js", "deadaxle.wasm",
                                               "deadaxle.data"};

struct ExportResult {
    bool ok = false;
    std::string error;                  // why nothing, or not everything, was written
    std::vector<std::string> files;     // written, relative to dir, in the order written
    std::vector<std::string> warnings;  // content that names files the tree lacks
};

// An http or https address with a host, without query, fragment, spaces or a final
// slash (a final slash is what TrimBaseUrl removes).
bool IsValidBaseUrl(std::string_view url);
std::string TrimBaseUrl(std::string_view url);

// Writes the tree. Only writes inside options.dir; a document that is not JSON stops
// the export with an error that names it.
ExportResult ExportStaticTree(const ExportOptions& options);

}  // namespace backend
