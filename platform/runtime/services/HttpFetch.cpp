// The HTTP client of the browser build, on the page's fetch (Emscripten's fetch
// API). The browser finishes a transfer between frames; the finished ones are
// completed in Pump, so that a request ends where it does on the desktop: before
// the frame's callbacks.
//
// What the browser decides itself: redirects (followed within the page's origin
// rules; their count is the browser's), TLS, and decompression (a compressed
// reply arrives decoded, and the size limit holds for what the game keeps).
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/runtime/services/Http.h"
#include "platform/runtime/services/HttpBackend.h"

namespace rt {

// Owns the transfers in flight, from Start to Detach. The browser's callbacks only mark the state
// of a Transfer; Pump later picks up the marked ones, and Complete turns each into an outcome. No
// request is therefore finished inside a callback.
class HttpClient {
public:
    static HttpClient& Get() {
        static HttpClient client;
        return client;
    }

    std::shared_ptr<HttpRequest> Start(std::string url, HttpRequest::Body body, const HttpOptions& options);
    void Pump();
    bool PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit);
    // A request that has ended has a null easy, which Detach does not find in transfers, so
    // aborting it again changes nothing.
    void Abort(HttpRequest& request) {
        Detach(static_cast<emscripten_fetch_t*>(request.easy), HttpResult::ConnectionError, "aborted");
    }
    // Detach erases the entry it is given, so the loop takes a fresh begin() each time and stops
    // once the map is empty.
    void AbortAll() {
        while (!transfers.empty())
            Detach(transfers.begin()->first, HttpResult::ConnectionError, "aborted");
    }
    size_t InFlight() const { return transfers.size(); }
    float Progress(const HttpRequest& request) const;

private:
    // Running is the only state that can still change; the other three are final and tell Pump to
    // complete the transfer.
    enum class State { Running, Succeeded, Failed, OverLimit };
    struct Transfer {
        // Shared ownership keeps the request alive until Detach, even if the caller has dropped
        // its pointer.
        std::shared_ptr<HttpRequest> request;
        // Largest body accepted, in bytes, copied at Start, so later changes to the options do not
        // reach this transfer.
        size_t limit = 0;
        State state = State::Running;
    };

    static void OnSuccess(emscripten_fetch_t* fetch) { Mark(fetch, State::Succeeded); }
    static void OnError(emscripten_fetch_t* fetch) { Mark(fetch, State::Failed); }
    static void OnProgress(emscripten_fetch_t* fetch);
    static void Mark(emscripten_fetch_t* fetch, State state);
    void Complete(emscripten_fetch_t* fetch, Transfer& t);
    void Detach(emscripten_fetch_t* fetch, HttpResult result, std::string error);

    // Keyed by the same handle as HttpRequest::easy. Each Transfer is allocated on its own because
    // its address goes into userData before the handle that keys it exists.
    std::unordered_map<emscripten_fetch_t*, std::unique_ptr<Transfer>> transfers;
};

namespace {

// The scheme of an absolute address with a host, lower case; empty when malformed.
std::string SchemeOf(const std::string& url) {
    // In an https address the colon is at 5, so the scheme is the first five characters and the
    // host starts at 8.
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += char(std::tolower(c));
    }
    const size_t host = colon + 3;
    const size_t hostEnd = url.find_first_of("/?#", host);
    // Refuses an empty host, whether a slash, question mark or hash follows at once or the address
    // simply ends there. An address without a path passes, since hostEnd is then npos.
    if (hostEnd == host || host >= url.size()) return {};
    // Spaces, control characters and bytes outside ASCII are refused anywhere in the address; they
    // have to arrive already encoded.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return {};
    return scheme;
}

}  // namespace

// Returns a request in every case. One that is refused here is already done, with easy null and no
// entry in transfers, so callers need no separate error path.
std::shared_ptr<HttpRequest> HttpClient::Start(std::string url, HttpRequest::Body body, const HttpOptions& options) {
    // The constructor is private and make_shared cannot reach it; this class is a friend. The url
    // is moved from here, so the code below reads request->address.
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
    // Tested after the address, so a malformed one gives the same error offline as online.
    if (Http::Offline()) {
        request->Finish(HttpResult::ConnectionError, "offline");
        return request;
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->limit = body == HttpRequest::Body::Text ? options.maxTextBytes : options.maxBytes;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // At least 1, because a timeout of 0 means no time limit to the browser.
    attr.timeoutMSecs = unsigned(std::max<long long>(1, options.timeout.count()));
    attr.onsuccess = &HttpClient::OnSuccess;
    attr.onerror = &HttpClient::OnError;
    attr.onprogress = &HttpClient::OnProgress;
    // A raw pointer into the Transfer, which must stay alive until Detach clears userData.
    attr.userData = transfer.get();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request->address.c_str());
    if (!fetch) {
        request->Finish(HttpResult::ConnectionError, "cannot start the request");
        return request;
    }
    // Abort and Progress find the transfer through easy, so it is set together with the map entry
    // and cleared together with it in Detach.
    request->easy = fetch;
    transfers.emplace(fetch, std::move(transfer));
    return request;
}

// The first final state wins: a success reported after OverLimit does not overwrite it. A null
// userData means the transfer is already detached.
void HttpClient::Mark(emscripten_fetch_t* fetch, State state) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t && t->state == State::Running) t->state = state;
}

void HttpClient::OnProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (!t || t->state != State::Running) return;
    // An announced or arriving body over the limit ends the transfer here.
    if ((fetch->totalBytes > 0 && uint64_t(fetch->totalBytes) > t->limit) ||
        uint64_t(fetch->dataOffset + fetch->numBytes) > t->limit)
        t->state = State::OverLimit;
}

void HttpClient::Pump() {
    // Collected first because Complete erases from transfers through Detach, which would
    // invalidate the iterator of a loop over the map.
    std::vector<emscripten_fetch_t*> ended;
    for (auto& [fetch, t] : transfers)
        if (t->state != State::Running) ended.push_back(fetch);
    for (emscripten_fetch_t* fetch : ended) {
        auto it = transfers.find(fetch);
        if (it != transfers.end()) Complete(fetch, *it->second);
    }
}

bool HttpClient::PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit) {
    // The page cannot wait inside a call: the browser moves transfers on only
    // between frames. Callers in the browser await the request instead.
    (void)limit;
    // One pass only, so false means no more than that the request has not ended yet.
    Pump();
    return request.IsDone();
}

float HttpClient::Progress(const HttpRequest& request) const {
    const auto* fetch = static_cast<const emscripten_fetch_t*>(request.easy);
    // A reply without an announced length has no total to divide by and stays at 0 until it is
    // done.
    if (!fetch || fetch->totalBytes <= 0) return 0;
    // With 50 of 200 bytes this gives 0.25. The cap of 0.99 leaves 1 to requests that are done.
    return std::min(0.99f, float(double(fetch->dataOffset + fetch->numBytes) / double(fetch->totalBytes)));
}

// The checks run from size to connection, status and picture, and the first that applies decides
// the outcome. Detach destroys the Transfer, so `t` and `r` must not be used after it; hence the
// return after each call.
void HttpClient::Complete(emscripten_fetch_t* fetch, Transfer& t) {
    HttpRequest& r = *t.request;
    r.status = fetch->status;
    // The second test catches a body for which no progress event reported the excess. A body of
    // exactly `limit` bytes is accepted.
    if (t.state == State::OverLimit || fetch->numBytes > t.limit) {
        Detach(fetch, HttpResult::DataProcessingError, fmt::format("the reply is larger than {} bytes", t.limit));
        return;
    }
    // Status 0 means no HTTP reply came. A failure with a status, such as 404, goes on below so
    // that its body is kept and it ends as a protocol error.
    if (t.state == State::Failed && r.status == 0) {
        Detach(fetch, HttpResult::ConnectionError, fetch->statusText[0] ? fetch->statusText : "no reply");
        return;
    }
    r.body.assign(fetch->data, size_t(fetch->numBytes));
    if (r.status >= 400) {
        Detach(fetch, HttpResult::ProtocolError, fmt::format("HTTP {}", r.status));
        return;
    }
    if (r.kind == HttpRequest::Body::Picture) {
        std::string error;
        auto picture = DecodePicture(r.bytes(), error);
        if (!picture) {
            Detach(fetch, HttpResult::DataProcessingError, std::move(error));
            return;
        }
        r.pic = std::move(picture);
    }
    Detach(fetch, HttpResult::Success, {});
}

// The one way out of transfers, for completed and aborted requests alike. An unknown handle is
// ignored, so a request is finished at most once.
void HttpClient::Detach(emscripten_fetch_t* fetch, HttpResult result, std::string error) {
    auto it = transfers.find(fetch);
    if (it == transfers.end()) return;
    // Moved to a local so that the Transfer, and through it the request, lasts until Finish has
    // run.
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    // Cleared before the close, since closing a running transfer can call onerror, and Mark must
    // then find nothing to write to.
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);  // also stops a transfer still running
    t->request->easy = nullptr;
    t->request->Finish(result, std::move(error));
}

// Gives 1 for failed and aborted requests too, since it asks only whether the request is done.
float HttpRequest::Progress() const {
    if (IsDone()) return 1;
    return HttpClient::Get().Progress(*this);
}

void HttpRequest::Abort() {
    if (easy) HttpClient::Get().Abort(*this);
}

// ---------------------------------------------------------------------------

namespace httpbackend {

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
