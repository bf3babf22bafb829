// Delivery through the freedesktop notification service on the session bus, with
// libnotify. Without a session bus, or without a service answering on it, nothing
// is shown and the caller keeps the notifications for the next delivery.
#include <gio/gio.h>
#include <libnotify/notify.h>

#include <fmt/format.h>

#include "platform/notify/Notifications.h"

namespace rt {
namespace {

class LibnotifyNotifier : public DesktopNotifier {
public:
    ~LibnotifyNotifier() override {
        if (notify_is_initted()) notify_uninit();
    }

    bool Available(std::string& why) override {
        // Asked first so that libnotify never tries to start a bus of its own.
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            why = fmt::format("no session bus ({})", error ? error->message : "unknown");
            if (error) g_error_free(error);
            return false;
        }
        g_object_unref(bus);
        if (!notify_is_initted() && !notify_init("Dead Axle")) {
            why = "the notification service cannot be reached";
            return false;
        }
        // The bus alone shows nothing: a notification service must answer on it.
        char* name = nullptr;
        if (!notify_get_server_info(&name, nullptr, nullptr, nullptr)) {
            why = "no notification service answers on the session bus";
            return false;
        }
        g_free(name);
        return true;
    }

    bool Show(const PendingNotification& n, std::string& error) override {
        NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.text.c_str(), n.icon.c_str());
        notify_notification_set_app_name(shown, "Dead Axle");
        notify_notification_set_category(shown, "x-deadaxle.reminder");
        GError* failure = nullptr;
        const bool ok = notify_notification_show(shown, &failure);
        if (failure) g_dbus_error_strip_remote_error(failure);  // the service's own words
        if (!ok) error = failure ? failure->message : "no reason given";
        if (failure) g_error_free(failure);
        g_object_unref(G_OBJECT(shown));
        return ok;
    }
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier() { return std::make_unique<LibnotifyNotifier>(); }

}  // namespace rt
