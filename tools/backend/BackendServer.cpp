/*
 * Answers HTTP requests on the loopback address with files from a folder, with generated
 * geolocation and link pages, or with one deliberate fault chosen in the options. Start opens the
 * port and hands it to a background thread. From there Handle counts a request, applies the fault,
 * lets Serve build the normal answer where one is needed, and reports a line through Note. For the
 * drop fault a raw socket and DropLoop take the place of the HTTP library. The counters share one
 * mutex with the stop signal, and Stop wakes sleeping requests before it joins the thread.
 */
#include "tools/backend/BackendServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace backend {

namespace {

// ParseFault and FaultName both read this table, so a new fault needs one row and a higher count.
// A count above the number of rows would leave null names for ParseFault to compare with.
constexpr std::array<std::pair<Fault, const char*>, 7> kFaultNames{{
    {Fault::None, "none"},
    {Fault::Slow, "slow"},
    {Fault::Status500, "500"},
    {Fault::Garbage, "garbage"},
    {Fault::Truncate, "truncate"},
    {Fault::RedirectLoop, "redirect-loop"},
    {Fault::Drop, "drop"},
}};

// Coordinates are text, so they go into the reply as JSON strings with exactly these digits.
struct Place {
    const char* code;
    const char* name;
    const char* city;
    const char* latitude;
    const char* longitude;
    const char* timezone;
    const char* postal;
};

// A few countries with believable details; any other code answers with the code
// as its name and no city.
constexpr std::array<Place, 6> kPlaces{{
    {"TR", "Turkey", "Istanbul", "41.0082", "28.9784", "Europe/Istanbul", "34000"},
    {"US", "United States", "New York", "40.7128", "-74.0060", "America/New_York", "10001"},
    {"GB", "United Kingdom", "London", "51.5072", "-0.1276", "Europe/London", "EC1A"},
    {"DE", "Germany", "Berlin", "52.5200", "13.4050", "Europe/Berlin", "10115"},
    {"FR", "France", "Paris", "48.8566", "2.3522", "Europe/Paris", "75001"},
    {"JP", "Japan", "Tokyo", "35.6762", "139.6503", "Asia/Tokyo", "100-0001"},
}};

// What a captive portal sends instead of the document asked for.
constexpr const char* kCaptivePortalPage =
    "<!DOCTYPE html>\n<html><head><title>Sign in to the network</title></head>\n"
    "<body><h1>Welcome to Free Wi-Fi</h1><p>Please accept the terms to continue.</p>\n"
    "<form method=\"post\" action=\"/login\"><button>Accept</button></form></body></html>\n";

// A missing file and an empty one both return empty text; only `found` tells them apart. A folder
// counts as not found.
std::string ReadFile(const std::filesystem::path& file, bool& found) {
    std::error_code ec;
    found = std::filesystem::is_regular_file(file, ec);
    if (!found) return {};
    std::ifstream in(file, std::ios::binary);
    found = bool(in);
    if (!found) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not expanded
    // again. `from` must not be empty, since an empty match is found at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The address a client reached us by, from its Host header when that is a plain
// host[:port]; anything else falls back to the loopback address.
std::string BaseFromRequest(const httplib::Request& req, int port) {
    const std::string host = req.get_header_value("Host");
    // The host is pasted into JSON documents as raw text, so a quote or backslash must not get
    // through. Brackets and colons are allowed for IPv6 addresses and the port.
    const bool plain = !host.empty() && host.size() <= 255 && host.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-[]:") == std::string::npos;
    if (plain) return "http://" + host;
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace

// A name made of letters, digits, '-' and '_' only: no dots, so no way out of the root.
bool IsPlainName(std::string_view name) {
    // Empty names are refused too, which is what makes FileOfPath reject doubled slashes.
    return !name.empty() && name.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string_view::npos;
}

// "/promo/local.json" -> "promo/local.json" when every folder and the stem are plain
// names and the extension is json or png; empty otherwise.
std::string FileOfPath(std::string_view path, bool& isJson) {
    // The path is cut at its last dot and the stem is checked folder by folder.
    // "/promo/local.json" gives the stem "promo/local" and the pieces "promo" and "local";
    // "/../x.json" fails on the piece "..", and "/a.b.json" on "a.b". `isJson` is written only
    // once the extension is accepted, so callers set it beforehand.
    if (path.size() < 2 || path[0] != '/') return {};
    std::string_view rest = path.substr(1);
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view ext = rest.substr(dot + 1);
    if (ext != "json" && ext != "png") return {};
    isJson = ext == "json";
    std::string_view stem = rest.substr(0, dot);
    for (size_t start = 0;;) {
        const size_t slash = stem.find('/', start);
        // Without a further slash the count is npos, which takes the rest of the stem. An empty
        // piece, as in "/a//b.json" or "/.json", ends the search with no file.
        if (!IsPlainName(stem.substr(start, slash == std::string_view::npos ? slash : slash - start))) return {};
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::string(rest);
}

std::string GeolocationReply(const std::string& country) {
    nlohmann::json reply = {{"ip", "127.0.0.1"}};
    // Here the reply has a country name but no country_code key at all, which differs from an
    // empty code.
    if (country == "none") {
        reply["country_name"] = "Nowhere";
        return reply.dump(2);
    }
    const Place* place = nullptr;
    // The comparison is exact: "TR" finds Istanbul, while "tr" is answered as an unknown country
    // named "tr" at coordinates "0", in UTC.
    for (const Place& p : kPlaces)
        if (country == p.code) place = &p;
    reply["country_code"] = country;
    reply["country_name"] = place ? place->name : country;
    reply["city"] = place ? place->city : "";
    reply["latitude"] = place ? place->latitude : "0";
    reply["longitude"] = place ? place->longitude : "0";
    reply["timezone"] = place ? place->timezone : "UTC";
    reply["postal"] = place ? place->postal : "";
    return reply.dump(2);
}

// The name goes into the markup as it is, so it must have passed IsPlainName first.
std::string LinkPage(const std::string& name) {
    return "<!DOCTYPE html>\n<html><head><title>Promotion " + name + "</title></head>\n<body><h1>Promotion " + name +
           "</h1><p>The link of this promotion opened.</p></body></html>\n";
}

namespace {

const char* kIndex =
    "Dead Axle development backend\n"
    "  /settings.json        remote settings (blocks US, TR, OTHER)\n"
    "  /settings-random.json the same with random promotions in every region\n"
    "  /promo/local.json     fixed promotions (MRMUS, MRMTR, MRMOTHER)\n"
    "  /promo/global.json    fixed promotions behind GlobalPromoURL\n"
    "  /promo/random.json    random promotion pools (MRMRNDMUS 5, MRMRNDMTR 3, MRMRNDMOTHER 4)\n"
    "  /pictures/<name>.png  promotion pictures (house-*: the main menu's own)\n"
    "  /geolocation          the country answer\n"
    "  /links/<name>         promotion landing pages\n";

}  // namespace

// Matches the whole name, case included; an unknown name gives nullopt rather than Fault::None, so
// a caller can report it.
std::optional<Fault> ParseFault(std::string_view name) {
    for (const auto& [fault, text] : kFaultNames)
        if (name == text) return fault;
    return std::nullopt;
}

const char* FaultName(Fault fault) {
    for (const auto& [f, text] : kFaultNames)
        if (f == fault) return text;
    return "?";
}

bool IsValidCountry(std::string_view country) {
    // "none" needs no case of its own: it passes as four letters.
    if (country.empty() || country.size() > 8) return false;
    for (char c : country)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

BackendServer::BackendServer(BackendOptions options) : opts(std::move(options)) {}

// A std::thread that is still joinable when destroyed ends the program, so the thread is joined
// here.
BackendServer::~BackendServer() { Stop(); }

int BackendServer::Start(int port) {
    // Starting a running server replaces it, and the old thread is gone before any member is set
    // anew.
    Stop();
    // Must be cleared before a thread starts, or DropLoop would end at once and slow answers would
    // be cut short.
    stopping = false;
    if (opts.fault == Fault::Drop) return StartDropping(port);

    http = std::make_unique<httplib::Server>();
    // The page comes from the same address as the documents, so that the browser
    // lets it read them.
    if (!opts.web.empty() && !http->set_mount_point("/play", opts.web.string())) {
        // A web folder that cannot be mounted fails the whole start, reported as port 0 just like
        // a failed bind.
        http.reset();
        return 0;
    }
    // One pattern takes every GET path, so counting and faults sit in Handle and the routes in
    // Serve. The handler holds `this`, which is why Stop has to join before the object goes.
    http->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    // One request per connection: a connection kept open would hold Stop back
    // until its keep-alive time ran out.
    http->set_keep_alive_max_count(1);
    // The port may be taken again right after a stop, but never shared with a
    // second backend (the library's default would allow that with SO_REUSEPORT).
    http->set_socket_options([](int sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // With port 0 the system picks the port, and the assignment inside the condition keeps it for
    // boundPort below. A failed pick is not above 0 and takes the same exit as a failed bind.
    const bool bound = port == 0 ? (port = http->bind_to_any_port("127.0.0.1")) > 0
                                 : http->bind_to_port("127.0.0.1", port);
    if (!bound) {
        http.reset();
        return 0;
    }
    // Set before the thread exists, because Handle reads it without a lock.
    boundPort = port;
    listening = true;
    // Lets the wait below end even when the listening loop returns at once and is never seen
    // running. It is shared because the thread may set it long after Start has returned.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    serverThread = std::thread([this, ended] {
        http->listen_after_bind();
        *ended = true;
    });
    // A stop before the loop runs would be lost, so wait until it does.
    while (!http->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return boundPort;
}

// May be called repeatedly or before any Start, since each step checks whether there is something
// to end. It must not be called from onRequest, which runs on the very threads this waits for.
void BackendServer::Stop() {
    {
        // The flag changes under the mutex so that SleepUnlessStopped cannot test it, miss the
        // notification and then sleep its full delay.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    stopSignal.notify_all();
    if (http) http->stop();
    // Only shut down here and closed after the join: DropLoop still uses the descriptor, and a
    // closed number could be handed out again for something else.
    if (dropSocket >= 0) ::shutdown(dropSocket, SHUT_RDWR);
    if (serverThread.joinable()) serverThread.join();
    if (dropSocket >= 0) {
        ::close(dropSocket);
        dropSocket = -1;
    }
    // The thread runs inside this object, so it is released only after the join.
    http.reset();
    listening = false;
}

// The port is kept after Stop, so this still gives the last address; before the first successful
// start it ends in 0.
std::string BackendServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(boundPort); }

std::string BackendServer::Url(std::string_view path) const { return BaseUrl() + std::string(path); }

int BackendServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(mutex);
    // The map's transparent comparison finds a string_view without building a string. Counts carry
    // over from one Start to the next.
    auto it = counts.find(path);
    return it == counts.end() ? 0 : it->second;
}

int BackendServer::TotalRequests() const {
    std::lock_guard lock(mutex);
    return total;
}

// Runs before the reply is sent or the connection dropped, so a client that has its answer finds
// the request already counted.
void BackendServer::Count(const std::string& path) {
    std::lock_guard lock(mutex);
    ++counts[path];
    ++total;
}

void BackendServer::Note(const std::string& line) {
    // Called without the mutex held, so the callback may ask for RequestCount. Requests can
    // overlap on several threads, so the callback has to guard its own data.
    if (onRequest) onRequest(line);
}

bool BackendServer::SleepUnlessStopped(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value: true means stopping, so the negation is true only
    // after the full delay. The lock is released while waiting, which lets other requests count
    // and Stop set its flag.
    return !stopSignal.wait_for(lock, delay, [this] { return stopping.load(); });
}

void BackendServer::Handle(const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    const std::string base = BaseFromRequest(req, boundPort);
    switch (opts.fault) {
        case Fault::Slow:
            // Without the early wake, Stop would have to wait for the whole slowDelay of a pending
            // request.
            if (!SleepUnlessStopped(opts.slowDelay)) {
                res.status = 503;
                res.set_content("The backend is stopping\n", "text/plain");
                break;
            }
            Serve(req, res, base);
            break;
        case Fault::Status500:
            res.status = 500;
            res.set_content("Internal Server Error (deliberate fault)\n", "text/plain");
            break;
        case Fault::Garbage:
            res.status = 200;
            res.set_content(kCaptivePortalPage, "text/html");
            break;
        case Fault::Truncate: {
            // The full answer is built first and then halved, so 101 bytes become 50. The status
            // Serve chose stays, and the type is copied out because set_content writes that header
            // anew.
            Serve(req, res, base);
            const std::string type = res.get_header_value("Content-Type");
            std::string half = res.body.substr(0, res.body.size() / 2);
            res.set_content(half, type.empty() ? "application/octet-stream" : type.c_str());
            break;
        }
        case Fault::RedirectLoop:
            // The target is the path just asked for, so a client that follows it arrives here
            // again and is counted each time.
            res.set_redirect(base + req.path, 302);
            break;
        case Fault::None:
        case Fault::Drop:  // served by DropLoop, never here
            Serve(req, res, base);
            break;
    }
    Note(req.method + " " + req.path + " " + std::to_string(res.status) +
         (opts.fault == Fault::None ? "" : std::string(" (fault ") + FaultName(opts.fault) + ")"));
}

void BackendServer::Serve(const httplib::Request& req, httplib::Response& res, const std::string& base) {
    constexpr std::string_view linkPrefix = "/links/";
    bool isJson = false;
    if (req.path == "/") {
        res.set_content(kIndex, "text/plain");
    } else if (req.path == "/geolocation") {
        res.set_content(GeolocationReply(opts.country), "application/json");
    } else if (req.path.starts_with(linkPrefix) && IsPlainName(req.path.substr(linkPrefix.size()))) {
        // A links path that is not a plain name falls through to the file rule, so "/links/x.png"
        // is looked up under the root.
        res.set_content(LinkPage(req.path.substr(linkPrefix.size())), "text/html");
    } else if (const std::string file = FileOfPath(req.path, isJson); !file.empty()) {
        bool found = false;
        std::string body = ReadFile(opts.root / file, found);
        if (!found) {
            res.status = 404;
            res.set_content("Not found: " + req.path + "\n", "text/plain");
            return;
        }
        // Only documents are rewritten; replacing bytes in a picture that happened to match the
        // token would corrupt it.
        if (isJson) ReplaceAll(body, kBaseToken, base);
        res.set_content(body, isJson ? "application/json" : "image/png");
    } else {
        res.status = 404;
        res.set_content("Not found: " + req.path + "\n", "text/plain");
        return;
    }
    res.status = 200;
}

// Drop: a listening socket of our own, since the HTTP server always answers.
int BackendServer::StartDropping(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // When the port is 0, bind picks one, and getsockname writes it back into `addr`, where
    // boundPort is read from.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return 0;
    }
    // Set before the thread starts, since DropLoop reads it without a lock.
    dropSocket = fd;
    boundPort = ntohs(addr.sin_port);
    listening = true;
    serverThread = std::thread([this] { DropLoop(); });
    return boundPort;
}

void BackendServer::DropLoop() {
    while (!stopping) {
        pollfd p{dropSocket, POLLIN, 0};
        // The 100 ms limit makes the loop look at `stopping` regularly even when nobody connects.
        if (::poll(&p, 1, 100) <= 0 || !(p.revents & POLLIN)) continue;
        const int client = ::accept4(dropSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Read the request line so the drop is counted under its path.
        std::string request;
        char buffer[4096];
        // A silent client holds the loop for at most 20 waits of 50 ms, one second; clients are
        // taken one at a time.
        for (int tries = 0; tries < 20 && request.find("\r\n") == std::string::npos; ++tries) {
            pollfd c{client, POLLIN, 0};
            if (::poll(&c, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        std::string path = "?";
        // In "GET /a.json?x=1 HTTP/1.1" the space is at 3 and the '?' at 11, so 7 characters from
        // 4 give "/a.json". The query is left out so that RequestCount finds the plain path; with
        // no request line the path stays "?".
        if (const size_t sp = request.find(' '); sp != std::string::npos) {
            const size_t end = request.find_first_of(" ?\r", sp + 1);
            path = request.substr(sp + 1, end == std::string::npos ? std::string::npos : end - sp - 1);
        }
        Count(path);
        ::close(client);
        Note("GET " + path + " dropped (fault drop)");
    }
}

}  // namespace backend
