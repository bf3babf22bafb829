// The HTTP client on one curl multi handle, driven from the main thread only.
//
// libcurl's defaults are not what a game wants from the network, so each transfer
// sets them: redirects also allow ftp and follow a loop hundreds of times, a 500 is
// a success, and the file-size option lets an unannounced chunked body through, so
// the write callback counts the body itself.
#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/HttpBackend.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "platform/runtime/services/AppServices.h"

namespace rt {

// Reaches 1 only when the request is done, hence the cap at 0.99. 50 of 200 bytes gives 0.25; a
// reply that announces no length stays at 0 until it finishes.
float HttpRequest::Progress() const {
    if (IsDone()) return 1;
    if (!easy) return 0;
    curl_off_t total = -1, now = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_SIZE_DOWNLOAD_T, &now);
    if (total <= 0) return 0;
    return std::min(0.99f, float(double(now) / double(total)));
}

// ---------------------------------------------------------------------------

class HttpClient {
public:
    static HttpClient& Get() {
        static HttpClient client;
        return client;
    }

    HttpClient() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    // The transfers go first, because their easy handles must leave the multi handle before it is
    // cleaned up; curl's global state goes last.
    ~HttpClient() {
        AbortAll();
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    std::shared_ptr<HttpRequest> Start(std::string url, HttpRequest::Body body, const HttpOptions& options);
    void Pump();
    bool PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit);
    void Abort(HttpRequest& request) { Detach(static_cast<CURL*>(request.easy), HttpResult::ConnectionError, "aborted"); }
    void AbortAll() {
        // Detach erases the entry it is given, so the loop takes the first one afresh each time
        // instead of holding an iterator.
        while (!transfers.empty())
            Detach(transfers.begin()->first, HttpResult::ConnectionError, "aborted");
    }
    size_t InFlight() const { return transfers.size(); }

private:
    // The state curl points into while a transfer runs. It is held by unique_ptr so that its
    // address stays the same when ownership moves into the map, and its shared_ptr keeps the
    // request alive even if the caller drops theirs.
    struct Transfer {
        std::shared_ptr<HttpRequest> request;
        size_t limit = 0;
        // Marks a stop caused by OnBody, which curl itself reports only as a write error.
        bool overLimit = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    void Complete(CURL* easy, CURLcode code);
    void Detach(CURL* easy, HttpResult result, std::string error);

    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
};

namespace {

// The scheme of a well-formed absolute address, lower case; empty when malformed.
std::string SchemeOf(const std::string& url) {
    CURLU* u = curl_url();
    std::string scheme;
    // Without a default-scheme flag curl refuses an address that has no scheme, so it ends up as
    // an empty string here.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* s = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = s;
        curl_free(s);
    }
    curl_url_cleanup(u);
    return scheme;
}

// Rounds up to whole seconds, at least one: 1500 ms gives 2 and 0 gives 1. Curl takes the
// low-speed time in seconds, and 0 would switch the check off.
long Seconds(std::chrono::milliseconds ms) { return std::max(1L, long((ms.count() + 999) / 1000)); }

}  // namespace

// Failures to start come back as a request that is already finished, not as null or an exception,
// so callers handle them like any other failed transfer.
std::shared_ptr<HttpRequest> HttpClient::Start(std::string url, HttpRequest::Body body, const HttpOptions& options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url), body));
    const std::string scheme = SchemeOf(request->address);
    if (scheme.empty()) {
        request->Finish(HttpResult::ConnectionError, "not a valid address");
        return request;
    }
    if (scheme != "http" && scheme != "https") {
        request->Finish(HttpResult::ConnectionError, "only http and https addresses are allowed, not " + scheme);
        return request;
    }
    // Checked after the address, so a malformed one gets the same error online and offline.
    if (Http::Offline()) {
        request->Finish(HttpResult::ConnectionError, "offline");
        return request;
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
        request->Finish(HttpResult::ConnectionError, "out of memory");
        return request;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->limit = body == HttpRequest::Body::Text ? options.maxTextBytes : options.maxBytes;

    static const std::string agent = Http::UserAgent();
    curl_easy_setopt(easy, CURLOPT_URL, request->address.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    // curl_easy_setopt is variadic and converts nothing: durations must be passed as long, and the
    // size limit below as curl_off_t.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(options.timeout.count()));
    // Ends a transfer that stays below this rate for the low-speed time, so a stalled one need not
    // use up the whole timeout.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, Seconds(options.lowSpeedTime));
    // An announced body above the limit stops at the headers; the write callback
    // catches the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer->limit));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    // Curl writes to this buffer, so the Transfer must outlive the easy handle; Detach keeps to
    // that order.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // No CURLOPT_ACCEPT_ENCODING: bodies arrive as sent and the size limit holds
    // for what the game keeps.

    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->Finish(HttpResult::ConnectionError, "cannot start the request");
        return request;
    }
    // Set only once the multi handle has accepted the transfer, so a non-null easy means that
    // there is an entry in transfers to abort.
    request->easy = easy;
    transfers.emplace(easy, std::move(transfer));
    return request;
}

size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string& body = t->request->body;
    // A body of exactly the limit passes. With a limit of 100 and 90 bytes held, a chunk of 20
    // stops the transfer and none of that chunk is kept.
    if (body.size() + n > t->limit) {
        t->overLimit = true;
        return 0;  // stops the transfer with a write error
    }
    body.append(data, n);
    return n;
}

// Does not wait for the network: it moves every transfer on by what is ready, then finishes those
// that curl reports as done. It has to be called repeatedly for requests to progress.
void HttpClient::Pump() {
    if (transfers.empty()) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        // The handle and the result are passed by value, since msg does not survive the removal of
        // the handle inside Complete.
        if (msg->msg == CURLMSG_DONE) Complete(msg->easy_handle, msg->data.result);
    }
}

// Pumps at least once, even with a limit of 0, and moves the other transfers on as well. False
// means that time ran out; the request is still running then.
bool HttpClient::PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Pump();
        if (request.IsDone()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Sleeps until there is network activity, for at most 50 ms: with 120 ms left it waits up
        // to 50, with 20 left up to 20.
        curl_multi_poll(multi, nullptr, 0, int(std::min<long long>(left.count(), 50)), nullptr);
    }
}

// Turns curl's outcome into a result; the first check that matches wins, and each path ends in one
// Detach. Detach frees the Transfer, so t must not be used after it.
void HttpClient::Complete(CURL* easy, CURLcode code) {
    auto it = transfers.find(easy);
    if (it == transfers.end()) return;
    Transfer& t = *it->second;
    HttpRequest& r = *t.request;
    // Read before the checks, so that failed requests carry their status too; it is 0 when no
    // response arrived.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);

    // Must come before the general error check, which would report the write error from OnBody as
    // a connection failure.
    if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
        Detach(easy, HttpResult::DataProcessingError, fmt::format("the reply is larger than {} bytes", t.limit));
        return;
    }
    if (code != CURLE_OK) {
        std::string message = curl_easy_strerror(code);
        if (t.error[0]) message += std::string(": ") + t.error;
        Detach(easy, HttpResult::ConnectionError, std::move(message));
        return;
    }
    if (r.status >= 400) {
        Detach(easy, HttpResult::ProtocolError, fmt::format("HTTP {}", r.status));
        return;
    }
    // The request asked for no encoding; a server that compresses anyway sends
    // bytes the game cannot read as they are.
    curl_header* encoding = nullptr;
    // The -1 asks for the header of the last response, so one sent with an earlier redirect does
    // not count.
    if (curl_easy_header(easy, "Content-Encoding", 0, CURLH_HEADER, -1, &encoding) == CURLHE_OK && encoding &&
        std::string_view(encoding->value) != "identity") {
        Detach(easy, HttpResult::DataProcessingError,
               fmt::format("the reply is encoded as \"{}\", which was not asked for", encoding->value));
        return;
    }
    // Decoding happens inside Pump, on the calling thread. The picture is stored before Detach
    // finishes the request, so a successful picture request already has it.
    if (r.kind == HttpRequest::Body::Picture) {
        std::string error;
        auto picture = DecodePicture(r.bytes(), error);
        if (!picture) {
            Detach(easy, HttpResult::DataProcessingError, std::move(error));
            return;
        }
        r.pic = std::move(picture);
    }
    Detach(easy, HttpResult::Success, {});
}

// The one place where a transfer leaves the map. The entry is erased first, so InFlight() no
// longer counts it when Finish runs, and the local pointer keeps the error buffer alive until curl
// has let go of the handle. An unknown handle is ignored.
void HttpClient::Detach(CURL* easy, HttpResult result, std::string error) {
    auto it = transfers.find(easy);
    if (it == transfers.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    // Cleared before Finish, so aborting a finished request does nothing and Progress does not
    // touch a freed handle.
    t->request->easy = nullptr;
    t->request->Finish(result, std::move(error));
}

void HttpRequest::Abort() {
    if (easy) HttpClient::Get().Abort(*this);
}

// ---------------------------------------------------------------------------

namespace httpbackend {

// These functions forward to the single client, which the first call to any of them creates,
// together with curl's global state.
std::shared_ptr<HttpRequest> Start(std::string url, HttpRequest::Body body, const HttpOptions& options) {
    return HttpClient::Get().Start(std::move(url), body, options);
}
void Pump() { HttpClient::Get().Pump(); }
bool PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit) {
    return HttpClient::Get().PumpUntilDone(request, limit);
}
void AbortAll() { HttpClient::Get().AbortAll(); }
size_t InFlight() { return HttpClient::Get().InFlight(); }

}  // namespace httpbackend

}  // namespace rt
