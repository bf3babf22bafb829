// `deadaxle notifications list | deliver`: the pending notifications of the data
// folder. `list` prints each with its due time; `deliver` shows those that are due
// on the desktop and removes them (a user timer runs it while the game is closed).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/notify/Notifications.h"

namespace rt {

// `args` are the words after "notifications"; the store is the one of `folder`
// (the --data-dir folder, else DefaultDataFolder()). Exit status: 0 done; 1 due
// notifications were kept for the next delivery (no notification service, one that
// refused, a store another process held); 2 the command line is wrong; 3 the
// notifications cannot be read (the database fails, the table is not the game's,
// or rows are broken), with the reason.
int RunNotificationsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err);
int RunNotificationsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err,
                            DesktopNotifier& notifier, WallClock::time_point now);

// "2026-12-25 15:10:00 UTC".
std::string FormatUtc(WallClock::time_point t);

}  // namespace rt
