// Local notifications: reminders scheduled by the game to be shown later, also
// when the game is not running. Pending ones are kept in the store's database in
// the player's data folder (prefs.db, table "notifications"), so they survive the
// game's exit; `deadaxle notifications deliver` (run by a user timer) shows those
// that are due through the desktop and removes them.
//
//   rt::Notifications::CancelAll(engine());
//   rt::Notifications::ScheduleWithAppIcon(engine(), std::chrono::hours(48), "Title", "Text",
//                                          rt::Color{0, 0, 1, 1}, rt::SmallIcon::Bell);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Reflection.h"

namespace rt {

class Engine;

// The small icon drawn beside a notification; Bell is the first kind.
enum class SmallIcon { Bell, Star, Coin, Warning };
RT_ENUM(SmallIcon, "Bell", "Star", "Coin", "Warning");
const char* SmallIconName(SmallIcon kind);

using WallClock = std::chrono::system_clock;

struct PendingNotification {
    int64_t id = 0;
    WallClock::time_point scheduled;  // when it was scheduled
    WallClock::time_point due;        // when it is to be shown
    std::string title;
    std::string text;
    std::string icon;  // the icon's name in the desktop's theme ("deadaxle": the application's)
    Color color;       // of the small icon
    SmallIcon kind = SmallIcon::Bell;
    bool shown = false;  // handed to the desktop by a delivery that did not get to remove it
};

// What the table of pending notifications holds, as read.
struct PendingList {
    std::vector<PendingNotification> rows;  // soonest first
    std::vector<std::string> broken;        // one line per row that cannot be read ("reminder 7: ...")
    std::string error;                      // why the table cannot be read at all; empty when it was
    bool ok() const { return error.empty(); }
};

// The pending notifications of one data folder. Each call opens the database,
// does its work in one transaction and closes it, so the game and the command can
// use the folder at once. A failure is logged and reported as false or nothing.
//
// A row is shown at most once: delivery marks it (table "notifications_shown")
// before it goes to the desktop and removes row and mark after; a marked row
// that is still there was shown by a delivery cut short, and is removed unshown.
class NotificationStore {
public:
    explicit NotificationStore(std::filesystem::path folder);

    bool CancelAll();
    // Due at now + delay; false when it could not be stored, or when the due time
    // lies beyond what the clock can hold (some 292 years either way).
    bool Schedule(WallClock::duration delay, const std::string& title, const std::string& text, const std::string& icon,
                  Color color, SmallIcon kind, WallClock::time_point now = WallClock::now());
    // Every row, soonest first, and what cannot be read. A store without the table
    // has scheduled nothing yet: an empty list. Reading writes nothing.
    PendingList Read();
    // The readable rows of Read().
    std::vector<PendingNotification> Pending();
    bool Remove(const std::vector<int64_t>& ids);  // the rows and their marks, in one transaction
    bool MarkShown(int64_t id);
    bool Unmark(int64_t id);  // a marked row that could not be shown after all

    const std::filesystem::path& file() const { return path; }
    // The reason of the last call that failed.
    const std::string& lastError() const { return error; }

private:
    std::filesystem::path path;
    std::string error;
};

// Shows a notification on the desktop.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False, with the reason, when nothing can be shown (no session bus, no
    // notification service on it).
    virtual bool Available(std::string& why) = 0;
    virtual bool Show(const PendingNotification& n, std::string& error) = 0;
};

// The platform's notifier: the freedesktop notification service (libnotify on the
// session bus) on the desktop, the Notifications API in the browser.
std::unique_ptr<DesktopNotifier> MakeDesktopNotifier();

// At most this many due notifications are shown by one delivery, the newest; the
// older ones are dropped (a machine that was off for weeks, a store filled by
// hand).
inline constexpr int kMostShownAtOnce = 3;

struct DeliveryReport {
    int shown = 0;
    int kept = 0;       // due but not shown: kept for the next delivery
    int dropped = 0;    // due, but older than the ones shown: removed unshown
    int unremoved = 0;  // shown, but still in the store: the next delivery removes them unshown
    std::vector<std::string> broken;  // rows that cannot be read: never shown, left for the game to replace
    std::string problem;  // why some were kept or left; why nothing could be read when !readable
    bool readable = true;
};
// Shows what is due at `now` (the newest kMostShownAtOnce) and removes what was
// shown; without a notifier that is available everything stays.
DeliveryReport DeliverDue(NotificationStore& store, DesktopNotifier& notifier, WallClock::time_point now = WallClock::now());

// The game's calls, on the store of the engine's data folder.
namespace Notifications {
inline constexpr const char* kAppIcon = "deadaxle";
bool CancelAll(const Engine& engine);
bool ScheduleWithAppIcon(const Engine& engine, WallClock::duration delay, const std::string& title,
                         const std::string& text, Color color, SmallIcon kind);
NotificationStore Store(const Engine& engine);
}  // namespace Notifications

}  // namespace rt
