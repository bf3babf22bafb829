#include "platform/runtime/services/AppServices.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/runtime/core/Log.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace rt {

const char* BuildVersion() { return DEADAXLE_VERSION; }

// ---------------------------------------------------------------------------
// Links

namespace {

// The size test comes first because std::equal would otherwise read past the end of a shorter s.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// The address as it may appear in the log: control characters shown as '?'.
std::string Printable(std::string_view s) {
    // OpenURL also passes refused addresses here, which can be of any length, so the log gets at
    // most 512 bytes.
    std::string out(s.substr(0, 512));
    for (char& c : out)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

bool IsOpenableURL(std::string_view url) {
    if (url.empty() || url.size() > 4096) return false;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return false;
        if (std::strchr("\"<>\\^`{|}", c)) return false;
    }
#ifdef __EMSCRIPTEN__
    // The host must be there: the browser's own parser checks the rest.
    const size_t host = url.find("://") + 3;
    return host < url.size() && url.find_first_of("/?#:@", host) != host;
#else
    // The host must be there and well formed; libcurl's parser decides.
    CURLU* u = curl_url();
    bool ok = false;
    const std::string text(url);
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        ok = curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
#endif
}

#ifdef __EMSCRIPTEN__
namespace {
// A new tab, with no way back to the game's page.
EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });
}  // namespace
#endif

bool OpenURL(const ApplicationFacts& application, std::string_view url) {
    if (!IsOpenableURL(url)) {
        log::Warning("Not opening \"{}\": not a well-formed http or https address", Printable(url));
        return false;
    }
    if (application.headless) {
        log::Info("Opening link: {}", url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    OpenInNewTab(std::string(url).c_str());
    log::Info("Opening link: {}", url);
    return true;
#else
    std::string program = "xdg-open";
    std::string address(url);
    std::array<char*, 3> argv{program.data(), address.data(), nullptr};
    // The handler's own chatter (a desktop without a browser prints a page of it)
    // stays off the terminal; whether it worked is told by its exit status.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) {
        log::Warning("Cannot open \"{}\": starting xdg-open failed: {}", address, std::strerror(rc));
        return false;
    }
    log::Info("Opening link: {}", address);
    // Reaped in the background so that the handler leaves no zombie behind; one
    // that fails (no program for links) is one line.
    std::thread([pid, address] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            log::Warning("Cannot open \"{}\": no program opened it (xdg-open exit status {})", address,
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return true;
#endif
}

// ---------------------------------------------------------------------------
// Orientation

namespace {

constexpr std::pair<ScreenOrientation, const char*> kOrientationNames[] = {
    {ScreenOrientation::Portrait, "portrait"},
    {ScreenOrientation::PortraitUpsideDown, "portrait-upside-down"},
    {ScreenOrientation::LandscapeLeft, "landscape-left"},
    {ScreenOrientation::LandscapeRight, "landscape-right"},
    {ScreenOrientation::AutoRotation, "auto-rotation"},
    {ScreenOrientation::Unknown, "unknown"},
};

}  // namespace

ScreenOrientation OrientationFromSize(int width, int height) {
    if (width <= 0 || height <= 0) return ScreenOrientation::Unknown;
    // A square window counts as landscape: 800 by 800 gives LandscapeLeft.
    return width >= height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

std::optional<ScreenOrientation> ParseOrientation(std::string_view name) {
    for (const auto& [o, n] : kOrientationNames)
        if (name == n) return o;
    // The name "unknown" is in the table and parses to a value; nullopt means that no name matched
    // exactly, case included.
    return std::nullopt;
}

const char* OrientationName(ScreenOrientation orientation) {
    for (const auto& [o, n] : kOrientationNames)
        if (o == orientation) return n;
    return "unknown";
}

void FixOrientation(ApplicationFacts& application, std::optional<ScreenOrientation> orientation) {
    application.orientationFixed = orientation.has_value();
    if (orientation) application.orientation = *orientation;
}

}  // namespace rt
