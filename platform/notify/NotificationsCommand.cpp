/*
 * Turns the words after the command into one of two actions on a folder's store, listing the
 * pending rows or delivering the due ones, and the outcome into text and an exit status. Listing
 * goes through Read() alone, so it changes nothing; delivering passes the store and the notifier
 * to DeliverDue and puts its report into words. The shorter overload supplies the platform's
 * notifier and the current time, so a caller of the longer one can choose both.
 */
#include "platform/notify/NotificationsCommand.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ostream>


namespace rt {

// Rounds down to whole seconds first, since %S would otherwise print the clock's fraction too:
// 15:10:00.9 prints as 15:10:00.
std::string FormatUtc(WallClock::time_point t) {
    return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", std::chrono::floor<std::chrono::seconds>(t));
}

namespace {

const char* Plural(int n) { return n == 1 ? "" : "s"; }

void ListBroken(const std::vector<std::string>& broken, std::ostream& err) {
    for (const std::string& line : broken) err << "Broken notification, never shown: " << line << "\n";
}

}  // namespace

int RunNotificationsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                            DesktopNotifier& notifier, WallClock::time_point now) {
    const char* usage = "usage: deadaxle [--data-dir DIR] notifications list | deliver\n";
    if (args.size() != 1 || (args[0] != "list" && args[0] != "deliver")) {
        err << usage;
        return 2;
    }
    NotificationStore store(folder);
    auto unreadable = [&](const std::string& why) {
        err << fmt::format("Cannot read the pending notifications in {}: {}\n", store.file().string(), why);
        return 3;
    };
    if (args[0] == "list") {
        const PendingList pending = store.Read();
        if (!pending.ok()) return unreadable(pending.error);
        if (pending.rows.empty() && pending.broken.empty()) out << "No pending notifications\n";
        // The mark is tested before the time, so a row already handed to the desktop reads "shown"
        // although it is also due. A row due exactly at `now` counts as due.
        for (const PendingNotification& n : pending.rows)
            out << fmt::format("{}  {} - {}  [{}, {}]\n", FormatUtc(n.due), n.title, n.text,
                               n.shown ? "shown" : n.due <= now ? "due" : "pending", SmallIconName(n.kind));
        ListBroken(pending.broken, err);
        return pending.broken.empty() ? 0 : 3;
    }
    const DeliveryReport r = DeliverDue(store, notifier, now);
    if (!r.readable) return unreadable(r.problem);
    out << fmt::format("Delivered {} notification{}", r.shown, Plural(r.shown));
    if (r.kept > 0) out << fmt::format("; kept {} that {} due: {}", r.kept, r.kept == 1 ? "is" : "are", r.problem);
    out << "\n";
    if (r.dropped > 0)
        out << fmt::format("Dropped {} older due notification{}: at most {} are shown at once, the newest\n", r.dropped,
                           Plural(r.dropped), kMostShownAtOnce);
    if (r.unremoved > 0)
        out << fmt::format("{} shown notification{} could not be removed and will be removed unshown next time: {}\n",
                           r.unremoved, Plural(r.unremoved), r.problem);
    ListBroken(r.broken, err);
    // Broken rows outrank kept ones: with one broken and two kept the status is 3, not 1.
    if (!r.broken.empty()) return 3;
    return r.kept > 0 || r.unremoved > 0 ? 1 : 0;
}

int RunNotificationsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto notifier = MakeDesktopNotifier();
    return RunNotificationsCommand(folder, args, out, err, *notifier, WallClock::now());
}

}  // namespace rt
