// Delivery in the browser through the page's Notifications API. The player is
// asked once; until they allow it nothing is shown and the caller keeps the
// notifications pending in the store.
#include <emscripten.h>

#include "platform/notify/Notifications.h"

namespace rt {
namespace {

// 1: allowed; 0: not yet asked (asks now, for the next delivery); -1: refused or
// the page has no Notifications API.
EM_JS(int, BrowserNotificationsAllowed, (), {
    if (typeof Notification === 'undefined') return -1;
    if (Notification.permission === 'granted') return 1;
    if (Notification.permission === 'denied') return -1;
    Notification.requestPermission();
    return 0;
});

EM_JS(int, BrowserNotificationShow, (const char* title, const char* text), {
    try {
        new Notification(UTF8ToString(title), { body: UTF8ToString(text), tag: 'deadaxle-reminder' });
        return 1;
    } catch (e) {
        return 0;
    }
});

class BrowserNotifier : public DesktopNotifier {
public:
    bool Available(std::string& why) override {
        const int allowed = BrowserNotificationsAllowed();
        if (allowed == 1) return true;
        why = allowed == 0 ? "the player has not allowed notifications yet"
                           : "the browser does not show notifications for this page";
        return false;
    }

    bool Show(const PendingNotification& n, std::string& error) override {
        if (BrowserNotificationShow(n.title.c_str(), n.text.c_str())) return true;
        error = "the browser refused the notification";
        return false;
    }
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier() { return std::make_unique<BrowserNotifier>(); }

}  // namespace rt
