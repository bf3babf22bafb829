// Other programs run by the tests (the game's executable, the backend, the test
// binary itself): standard output captured, and a wall-clock limit on every run so
// that a child that never ends fails its test, naming what the test waited for,
// instead of holding the suite.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

struct ChildRun {
    int status = -1;         // the exit status; -1 when it did not exit by itself
    bool timedOut = false;   // killed at its limit
    std::string out;         // its standard output (standard error stays the test's unless asked)
};

struct ChildOptions {
    std::string waitingFor;  // what the run is for, named when it is killed at its limit
    std::chrono::seconds limit{120};
    std::vector<std::string> environment;  // NAME=VALUE set over the test's own
    bool withErrors = false;               // standard error joins the output
};

// Runs `argv` (argv[0] the program's path) and waits for it to end or for the
// limit. A child still running at the limit is killed (with anything it started)
// and the test fails with what it waited for and the output so far.
ChildRun RunChild(std::vector<std::string> argv, const ChildOptions& options);

// The address a test gives a service it must not reach: nothing listens there, so
// a request fails at once (the development backend's default address may be in use
// by anything on the machine).
inline constexpr const char* kUnreachable = "http://127.0.0.1:1";

// `args` of a game run with every service address it does not name set to an
// unreachable one, so that no run of the game reaches a default address. Commands
// (`prefs`, `notifications`) are left as they are.
std::vector<std::string> WithOwnAddresses(std::vector<std::string> args);

// Runs the game at `binary` with `args` (given their own addresses) and the limit.
ChildRun RunGame(const std::string& binary, std::vector<std::string> args, const ChildOptions& options);

}  // namespace test_support
