/*
 * Starts a program with posix_spawn, collects what it writes through a pipe and reports failures
 * to GoogleTest. RunGame fills in missing service addresses, puts the binary in front and hands
 * over to RunChild, which spawns, reads until end of file, then waits for the exit. Both waits
 * share one deadline, past which the child's process group is killed. The pipe is drained before
 * the exit is awaited, because a child blocked on a full pipe would not end.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace test_support {

namespace {

// Names are compared up to the '=', so an extra HOME=/tmp/x drops an inherited HOME=/root but
// keeps HOMEPAGE=1.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
            return std::string_view(x).substr(0, x.find('=')) == name;
        });
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers borrow the strings' own buffers, so the vector must outlive them unchanged; the
// closing null marks the end for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildRun RunChild(std::vector<std::string> argv, const ChildOptions& options) {
    ChildRun run;
    int out[2];
    if (argv.empty() || pipe(out) != 0) {
        ADD_FAILURE() << "cannot start " << options.waitingFor;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (options.withErrors) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // A group of its own, so that whatever it starts goes with it at the limit.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's pid its group id, which is what lets kill(-pid) reach the group.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> env = Environment(options.environment);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While the parent held this write end, read would not report end of file and the run would
    // last to its limit.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        ADD_FAILURE() << "cannot start " << argv[0] << " for " << options.waitingFor << ": " << std::strerror(spawned);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Sleeps at most a second per round, which also keeps the value within int: 2500 ms left
        // gives waits of about 1000, 1000 and 500.
        const int ready = poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        // A timeout or an interrupting signal goes back to the deadline check.
        if (ready <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the child closed its output: it is ending
        run.out.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    if (run.timedOut) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << argv[0] << " was still running after " << options.limit.count() << " s waiting for "
                      << options.waitingFor << "; killed. Its output so far:\n"
                      << run.out;
        return run;
    }
    // The output is closed; the exit follows within the same limit.
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
            // Zero means the child was still running; an error from waitpid does not count as a
            // timeout.
            run.timedOut = ended >= 0;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (run.timedOut)
                ADD_FAILURE() << argv[0] << " closed its output but had not ended after " << options.limit.count()
                              << " s waiting for " << options.waitingFor << "; killed";
            return run;
        }
        usleep(10'000);
    }
    // A child that calls exit(3) gives 3; death by a signal gives -1, the same as a failed start.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> WithOwnAddresses(std::vector<std::string> args) {
    for (const char* command : {"prefs", "notifications"})
        if (std::find(args.begin(), args.end(), command) != args.end()) return args;
    const std::string base = kUnreachable;
    const std::pair<const char*, std::string> addresses[] = {
        {"--settings-url", base + "/settings.json"},
        {"--local-promo-url", base + "/promo/local.json"},
        {"--random-promo-url", base + "/promo/random.json"},
        {"--geo-url", base + "/geolocation"},
    };
    // An option already present keeps its value: with --geo-url given, only the other three pairs
    // are appended.
    for (const auto& [option, url] : addresses)
        if (std::find(args.begin(), args.end(), option) == args.end()) args.insert(args.end(), {option, url});
    return args;
}

ChildRun RunGame(const std::string& binary, std::vector<std::string> args, const ChildOptions& options) {
    args = WithOwnAddresses(std::move(args));
    args.insert(args.begin(), binary);
    return RunChild(std::move(args), options);
}

}  // namespace test_support
