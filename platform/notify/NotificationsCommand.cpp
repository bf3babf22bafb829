#include "platform/notify/NotificationsCommand.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ostream>


namespace rt {

std::string FormatUtc(WallClock::time_point t) {
    return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", std::chrono::floor<std::chrono::seconds>(t));
}

int RunNotificationsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                            DesktopNotifier& notifier, WallClock::time_point now) {
    const char* usage = "usage: deadaxle [--data-dir DIR] notifications list | deliver\n";
    if (args.size() != 1) {
        err << usage;
        return 2;
    }
    NotificationStore store(folder);
    if (args[0] == "list") {
        const auto pending = store.Pending();
        if (pending.empty()) out << "No pending notifications\n";
        for (const PendingNotification& n : pending)
            out << fmt::format("{}  {} - {}  [{}, {}]\n", FormatUtc(n.due), n.title, n.text,
                               n.due <= now ? "due" : "pending", SmallIconName(n.kind));
        return 0;
    }
    if (args[0] == "deliver") {
        const DeliveryReport r = DeliverDue(store, notifier, now);
        out << fmt::format("Delivered {} notification{}", r.shown, r.shown == 1 ? "" : "s");
        if (r.kept > 0) out << fmt::format("; kept {} that {} due: {}", r.kept, r.kept == 1 ? "is" : "are", r.problem);
        out << "\n";
        return r.kept > 0 ? 1 : 0;
    }
    err << usage;
    return 2;
}

int RunNotificationsCommand(const std::filesystem::path& folder, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto notifier = MakeDesktopNotifier();
    return RunNotificationsCommand(folder, args, out, err, *notifier, WallClock::now());
}

}  // namespace rt
