// `deadaxle prefs list | get KEY | set KEY int|float|string VALUE | delete KEY |
// delete-all`: reads and edits the store in the data folder, for players' support
// and for testers.
#pragma once

#include <filesystem>

#include <iosfwd>
#include <string>
#include <vector>

namespace rt {

// `args` are the words after "prefs". The store is the one in `folder` (the
// --data-dir folder, else DefaultDataFolder()). Returns the exit status:
// 0 done, 1 the operation failed (no such key, the store cannot be written),
// 2 the command line is wrong.
int RunPrefsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rt
