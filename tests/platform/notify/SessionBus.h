// A session bus of the test's own (dbus-daemon listening on a socket in a
// temporary folder, with no service files, so that nothing is started on demand)
// and a notification service on it that shows nothing but records what it is
// sent, and answers as told: it shows, or it refuses.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/runtime/services/TempFolder.h"

namespace rt::test {

class SessionBus {
public:
    SessionBus() {
        const std::filesystem::path socket = folder / "bus";
        // The temporary stream closes at the end of this statement, so the configuration is
        // completely written before the daemon is forked to read it.
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << socket.string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string config = "--config-file=" + (folder / "bus.conf").string();
        daemon = fork();
        if (daemon == 0) {
            // With --nofork the daemon keeps the pid that fork() returned, which the destructor
            // signals and waits for. Should the exec fail, _exit ends the child without running
            // the test program's exit handlers a second time.
            execlp("dbus-daemon", "dbus-daemon", "--nofork", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Polls for at most 500 * 10 ms, about five seconds. A failed exec shows only as a socket
        // that never appears, so the address is then left empty.
        for (int i = 0; daemon > 0 && i < 500 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (std::filesystem::exists(socket)) busAddress = "unix:path=" + socket.string();
    }
    ~SessionBus() {
        // Without a child there must be no kill: a pid of -1 would signal every process the user
        // may signal, and 0 the test's whole process group.
        if (daemon <= 0) return;
        kill(daemon, SIGTERM);
        // Reaps the child, and ensures the daemon has ended before the folder member holding its
        // socket is destroyed.
        waitpid(daemon, nullptr, 0);
    }
    // A copy would signal and wait for the same pid a second time.
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when dbus-daemon could not be started.
    const std::string& address() const { return busAddress; }

private:
    TempFolder folder;
    pid_t daemon = -1;
    std::string busAddress;
};

class NotificationService {
public:
    enum class Answer { Show, Refuse };

    NotificationService(const std::string& address, Answer answer) : answer(answer) {
        // Started in the body because serving is declared before the mutex, the condition and the
        // titles that the thread uses; by now all of them are constructed. The lambda keeps its
        // own copy of the address.
        serving = std::thread([this, address] { Serve(address); });
        std::unique_lock lock(mutex);
        // Returns once Serve has finished its setup, successful or not, so context and loop are
        // set for the destructor and owned has its final value for ready().
        changed.wait(lock, [this] { return started; });
    }
    ~NotificationService() {
        // Through the loop's own context, so that a quit before the loop runs is not lost.
        g_main_context_invoke(
            context,
            [](gpointer l) -> gboolean {
                // Runs on the serving thread, as a source of its context, and makes
                // g_main_loop_run return in Serve.
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            },
            loop);
        // The thread uses this object's members until it ends, so it has to be joined before they
        // are destroyed.
        serving.join();
    }
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // It owns its name on the bus.
    bool ready() const { return owned; }
    // The titles it was sent, in order.
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex);
        return titles;
    }

private:
    // GDBus checks incoming calls against this description, so Call is reached only for the
    // methods named here, with arguments of these types.
    static constexpr const char* kInterface =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "</interface></node>";

    static void Call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* args,
                     GDBusMethodInvocation* call, gpointer self) {
        auto& service = *static_cast<NotificationService*>(self);
        const std::string name = method;
        if (name == "Notify") {
            const char* title = nullptr;
            // Argument 3, counted from zero, is the title. The "&s" format lends a pointer into
            // args, which emplace_back copies below.
            g_variant_get_child(args, 3, "&s", &title);
            if (service.answer == Answer::Refuse) {
                // Nothing is recorded for a refusal. The message is what the command is expected
                // to repeat in its reason for keeping the reminder.
                g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.Notifications.Error.Refused",
                                                           "notifications are switched off");
                return;
            }
            std::lock_guard lock(service.mutex);
            service.titles.emplace_back(title);
            // The id is the count after adding: 1 for the first title, 2 for the second. The title
            // is stored before the reply goes out, so a sender that has its answer can be found in
            // shown().
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", guint32(service.titles.size())));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "test", "deadaxle", "1", "1.2"));
        } else if (name == "GetCapabilities") {
            const char* none[] = {nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", none));
        } else {
            // CloseNotification declares no results, so a null value sends an empty reply.
            g_dbus_method_invocation_return_value(call, nullptr);
        }
    }

    void Serve(const std::string& address) {
        context = g_main_context_new();
        // Method calls are dispatched in the context that is the thread's default at registration,
        // so this has to come before the object is registered; otherwise they would go to a
        // context this loop does not run.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        static const GDBusInterfaceVTable vtable{&Call, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so whoever finds the name finds
        // the methods too. Calls arriving before the loop runs wait in the context.
        if (bus && g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                                     &vtable, this, nullptr, nullptr) > 0) {
            // A service of an earlier case may still be leaving the name: asked again
            // for up to two seconds.
            for (int attempt = 0; !owned && attempt < 100; ++attempt) {
                if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The request asks not to be queued, so while another connection holds the name
                // the result is not 1 and the loop tries again. No reply at all ends the attempts
                // with owned still false.
                GVariant* reply = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                    g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
                if (!reply) break;
                guint32 result = 0;
                g_variant_get(reply, "(u)", &result);
                owned = result == 1;  // the primary owner
                g_variant_unref(reply);
            }
        }
        if (error) g_error_free(error);
        // Made even without a connection or a name, since the destructor posts its quit to this
        // loop in either case.
        loop = g_main_loop_new(context, false);
        {
            // Set under the mutex so that the constructor cannot miss the wake-up between testing
            // started and going to sleep.
            std::lock_guard lock(mutex);
            started = true;
        }
        changed.notify_all();
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
        if (bus) {
            // Closing the connection makes the bus give up the name, which lets a later service on
            // the same bus become its owner.
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    const Answer answer;
    std::thread serving;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Written by the serving thread only before started is set, and so readable without the lock
    // once the constructor has returned.
    bool owned = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    // Guarded by mutex and never cleared: a test that uses one service for several cases has to
    // skip the titles of earlier ones.
    std::vector<std::string> titles;
};

}  // namespace rt::test
