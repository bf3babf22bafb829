// A manual page in roff (man(7)) drawn from a program's CLI11 command line: its
// options and commands come from the same table that answers --help, so the page
// cannot say something else. The prose around them (what the program is, its
// files) is given with the page.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

namespace cli {

struct ManualPage {
    std::string name;          // the program, as it is typed: "deadaxle"
    std::string section = "6";
    std::string summary;       // the NAME line after the dash: what the program is
    std::string version;       // shown in the footer with the name
    std::string date;          // of the release, YYYY-MM-DD (not the build's, so pages are reproducible)
    std::vector<std::string> description;  // paragraphs
    // Further sections after OPTIONS and COMMANDS, such as FILES: a title and its
    // paragraphs. A paragraph of the form "TERM\tTEXT" becomes a tagged entry.
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::vector<std::string> seeAlso;  // other pages, as "deadaxle-backend(6)"
};

// The page as roff. Options without a group are hidden from --help and left out
// here too; the help and version flags stay.
std::string RenderManualPage(const CLI::App& app, const ManualPage& page);

// Text set in roff: backslashes, minus signs and a leading dot or quote escaped.
std::string RoffText(const std::string& text);

// Adds the hidden option --manual-page FILE. After parsing, when `file` is set,
// call WriteManualPage instead of running the program.
CLI::Option* AddManualPageOption(CLI::App& app, std::string& file);
// Writes the page to `file`; 0, or 1 with the reason on standard error.
int WriteManualPage(const CLI::App& app, const ManualPage& page, const std::string& file);

}  // namespace cli
