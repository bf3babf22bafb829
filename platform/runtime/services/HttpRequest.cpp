// What every HTTP backend shares: the request's outcome and the defaults. The
// transfers themselves are the backend's (Http.cpp on libcurl, HttpFetch.cpp on
// the browser's fetch).
#include "platform/runtime/services/Http.h"

#include "platform/runtime/services/AppServices.h"
#include "platform/runtime/services/HttpBackend.h"

namespace rt {

// Gives the enumerator's own spelling, for logs.
const char* HttpResultName(HttpResult result) {
    switch (result) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Setting the outcome is what makes IsDone true. The body survives for Success and ProtocolError,
// so an error page can still be read through text(); for the rest it is dropped, as with a picture
// that failed to decode after its bytes were stored.
void HttpRequest::Finish(HttpResult r, std::string error) {
    outcome = r;
    errorText = std::move(error);
    if (r != HttpResult::Success && r != HttpResult::ProtocolError) {
        body.clear();
        // clear() alone keeps the capacity, which may be megabytes for as long as someone holds
        // the request.
        body.shrink_to_fit();
    }
}

namespace Http {

// One shared, mutable object: a change applies to later calls of the overloads without options.
HttpOptions& Defaults() {
    static HttpOptions options;
    return options;
}

std::string UserAgent() { return std::string("DeadAxle/") + BuildVersion(); }

std::shared_ptr<HttpRequest> Get(std::string url) { return Get(std::move(url), Defaults()); }
std::shared_ptr<HttpRequest> GetBytes(std::string url) { return GetBytes(std::move(url), Defaults()); }
std::shared_ptr<HttpRequest> GetPicture(std::string url) { return GetPicture(std::move(url), Defaults()); }
// The body kind chosen in these three picks the size limit in the fetch backend: maxTextBytes for
// Text, maxBytes for Bytes and Picture. Only Picture is decoded as well.
std::shared_ptr<HttpRequest> Get(std::string url, const HttpOptions& options) {
    return httpbackend::Start(std::move(url), HttpRequest::Body::Text, options);
}
std::shared_ptr<HttpRequest> GetBytes(std::string url, const HttpOptions& options) {
    return httpbackend::Start(std::move(url), HttpRequest::Body::Bytes, options);
}
std::shared_ptr<HttpRequest> GetPicture(std::string url, const HttpOptions& options) {
    return httpbackend::Start(std::move(url), HttpRequest::Body::Picture, options);
}

void Pump() { httpbackend::Pump(); }
bool PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit) {
    return httpbackend::PumpUntilDone(request, limit);
}
void AbortAll() { httpbackend::AbortAll(); }

namespace {
// The fetch backend reads it when a request starts, so going offline does not end requests already
// in flight.
bool offline = false;  // the process's client, as the backends' clients are
}  // namespace
void SetOffline(bool off) { offline = off; }
bool Offline() { return offline; }
size_t InFlight() { return httpbackend::InFlight(); }

}  // namespace Http

}  // namespace rt
