// The development backend: a small HTTP server on 127.0.0.1 that stands in for the
// game's remote services while developing and testing. It serves the remote
// settings and promotion documents and their pictures from a folder (normally
// assets/backend), answers the geolocation request with a chosen country, and can
// misbehave on purpose so that the game's fallbacks can be watched.
//
//   backend::BackendServer server({.root = "assets/backend", .country = "TR"});
//   const int port = server.Start();          // 0: any free port
//   ... GET server.Url("/settings.json") ...
//
// Routes:
//   /<path>.json, /<path>.png   a file under the root; "${BASE}" in documents becomes
//                               this server's address, so pictures and links work
//                               on any port
//   /geolocation                {"country_code": ..., "country_name": ..., "city": ...}
//   /links/<name>               a landing page standing for a promotion's link
//   /                           a plain list of the routes
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace backend {

// Deliberate misbehaviour, applied to every route.
enum class Fault {
    None,
    Slow,          // answers normally after `slowDelay`
    Status500,     // status 500 with a short text
    Garbage,       // status 200 with an HTML page, as a captive portal sends
    Truncate,      // status 200 with the first half of the body
    RedirectLoop,  // status 302 back to the same address, forever
    Drop,          // accepts the connection and closes it without a reply
};
// The names of --fault: none, slow, 500, garbage, truncate, redirect-loop, drop.
std::optional<Fault> ParseFault(std::string_view name);
const char* FaultName(Fault fault);

// The default port of the backend; the game's default addresses point at it.
inline constexpr int kDefaultPort = 47810;

struct BackendOptions {
    std::filesystem::path root;   // folder of the documents and pictures
    std::string country = "GB";   // geolocation answer; "none" leaves country_code out
    Fault fault = Fault::None;
    std::chrono::milliseconds slowDelay{10'000};
    std::filesystem::path web;  // the browser build's page, served under /play/ when set
};

// A country code the geolocation route can answer with: 1 to 8 ASCII letters, or "none".
bool IsValidCountry(std::string_view country);

// What the routes are made of; the static export (StaticExport.h) writes the same.
// Documents name the server's own address with this token.
inline constexpr std::string_view kBaseToken = "${BASE}";
// Letters, digits, '-' and '_' only.
bool IsPlainName(std::string_view name);
// "/promo/local.json" -> "promo/local.json" when every folder and the stem are plain
// names and the extension is json or png; empty otherwise.
std::string FileOfPath(std::string_view path, bool& isJson);
// The geolocation answer for a country (see BackendOptions::country).
std::string GeolocationReply(const std::string& country);
// The landing page standing for the promotion link /links/<name>.
std::string LinkPage(const std::string& name);

class BackendServer {
public:
    explicit BackendServer(BackendOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and serves from background
    // threads until Stop. Returns the port, or 0 when it cannot be bound. Options
    // may be changed between a Stop and the next Start.
    int Start(int port = 0);
    void Stop();
    bool running() const { return listening; }

    BackendOptions& options() { return opts; }
    int port() const { return boundPort; }
    std::string BaseUrl() const;                 // http://127.0.0.1:<port>
    std::string Url(std::string_view path) const;  // BaseUrl() + path

    // Requests received for `path` (query left out) since the server was made,
    // faulty answers included.
    int RequestCount(std::string_view path) const;
    int TotalRequests() const;

    // Receives one line per request ("GET /settings.json 200"). Set before Start.
    std::function<void(const std::string& line)> onRequest;

private:
    void Handle(const httplib::Request& req, httplib::Response& res);
    void Serve(const httplib::Request& req, httplib::Response& res, const std::string& base);
    void Count(const std::string& path);
    void Note(const std::string& line);
    bool SleepUnlessStopped(std::chrono::milliseconds delay);
    int StartDropping(int port);
    void DropLoop();

    BackendOptions opts;
    std::unique_ptr<httplib::Server> http;
    std::thread serverThread;
    int dropSocket = -1;  // the listening socket while the fault is Drop
    std::atomic<bool> listening{false};
    std::atomic<bool> stopping{false};
    int boundPort = 0;

    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    std::map<std::string, int, std::less<>> counts;
    int total = 0;
};

}  // namespace backend
