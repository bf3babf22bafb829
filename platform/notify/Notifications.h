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
};

// The pending notifications of one data folder. Each call opens the database,
// does its work in one transaction and closes it, so the game and the command can
// use the folder at once. A failure is logged and reported as false or nothing.
class NotificationStore {
public:
    explicit NotificationStore(std::filesystem::path folder);

    bool CancelAll();
    // Due at now + delay; false when it could not be stored.
    bool Schedule(WallClock::duration delay, const std::string& title, const std::string& text, const std::string& icon,
                  Color color, SmallIcon kind, WallClock::time_point now = WallClock::now());
    // Every pending notification, soonest first.
    std::vector<PendingNotification> Pending();
    bool Remove(int64_t id);

private:
    std::filesystem::path file;
};

// Shows a notification on the desktop.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False, with the reason, when nothing can be shown (no session bus).
    virtual bool Available(std::string& why) = 0;
    virtual bool Show(const PendingNotification& n, std::string& error) = 0;
};

// The platform's notifier: the freedesktop notification service (libnotify on the
// session bus) on the desktop, the Notifications API in the browser.
std::unique_ptr<DesktopNotifier> MakeDesktopNotifier();

struct DeliveryReport {
    int shown = 0;
    int kept = 0;  // due but not shown: kept for the next delivery
    std::string problem;  // why some were kept
};
// Shows what is due at `now` and removes what was shown; without a notifier that
// is available everything stays.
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
