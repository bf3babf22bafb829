// HTTP GET of text, bytes and pictures, on libcurl's multi interface pumped on the
// main thread (HttpSystem does it each frame in PollInput). A request is an
// AsyncOperation, so a timed sequence waits for it with co_await:
//
//   auto request = rt::Http::Get(url);
//   co_await request;
//   if (request->result() == rt::HttpResult::Success) Apply(request->text());
//
// Only http and https (also for redirects), at most a few redirects, bounded time
// and size, TLS peers verified, no automatic decompression.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Routine.h"
#include "platform/runtime/services/Picture.h"

namespace rt {

enum class HttpResult {
    InProgress,
    Success,
    ConnectionError,      // no reply: refused, unreachable, timed out, TLS, bad address, redirects
    ProtocolError,        // a reply with status 400 or above
    DataProcessingError,  // a reply whose body cannot be used: too large, encoded, not a picture
};
const char* HttpResultName(HttpResult result);

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};  // the whole request
    // Cut-off for a reply that trickles: below lowSpeedBytesPerSecond for lowSpeedTime.
    long lowSpeedBytesPerSecond = 100;
    std::chrono::milliseconds lowSpeedTime{10'000};
    long maxRedirects = 5;
    size_t maxTextBytes = 2 * 1024 * 1024;
    size_t maxBytes = 8 * 1024 * 1024;  // bytes and pictures
};

class HttpRequest : public AsyncOperation {
public:
    enum class Body { Text, Bytes, Picture };

    bool IsDone() const override { return outcome != HttpResult::InProgress; }
    float Progress() const override;

    HttpResult result() const { return outcome; }
    long responseCode() const { return status; }  // 0 when no reply came
    const std::string& url() const { return address; }
    const std::string& text() const { return body; }  // the body, also for protocol errors
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
    }
    // The decoded picture of a successful GetPicture, else null.
    std::shared_ptr<const Picture> picture() const { return pic; }
    // What went wrong, for the log; empty on success.
    const std::string& error() const { return errorText; }

    // Ends the request now as a connection error ("aborted"); nothing when done.
    void Abort();

private:
    friend class HttpClient;
    HttpRequest(std::string url, Body body) : address(std::move(url)), kind(body) {}
    void Finish(HttpResult r, std::string error);

    std::string address;
    Body kind;
    HttpResult outcome = HttpResult::InProgress;
    long status = 0;
    std::string body;
    std::shared_ptr<const Picture> pic;
    std::string errorText;
    void* easy = nullptr;  // the curl handle while in flight
};

namespace Http {

std::shared_ptr<HttpRequest> Get(std::string url);
std::shared_ptr<HttpRequest> GetBytes(std::string url);
// Bytes decoded as a PNG or JPEG picture (see DecodePicture).
std::shared_ptr<HttpRequest> GetPicture(std::string url);
std::shared_ptr<HttpRequest> Get(std::string url, const HttpOptions& options);
std::shared_ptr<HttpRequest> GetBytes(std::string url, const HttpOptions& options);
std::shared_ptr<HttpRequest> GetPicture(std::string url, const HttpOptions& options);

// The options that Get/GetBytes/GetPicture use without their own.
HttpOptions& Defaults();
// "DeadAxle/<version>".
std::string UserAgent();

// Moves every request on without waiting; completes those that ended.
void Pump();
// Pumps, waiting on the sockets, until `request` is done or `limit` passed
// (tests, tools, the command line). True when done.
bool PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(60));
// Ends every request in flight as aborted.
void AbortAll();
// Offline, every request ends at once, in the call that starts it, as a
// connection error ("offline"), and nothing goes out: a run whose course must not
// hang on the network's timing (the campaign) is offline.
void SetOffline(bool offline);
bool Offline();
size_t InFlight();

}  // namespace Http

// Pumps the requests once per frame, before the frame's callbacks, so that a
// request that ends is seen by Update and by timed sequences of the same frame.
// Removing it (the engine ending) aborts what is still in flight.
class HttpSystem : public EngineSystem {
public:
    // An offline engine keeps the client offline while it lives.
    explicit HttpSystem(bool offline = false) : offline(offline) {
        if (offline) Http::SetOffline(true);
    }
    ~HttpSystem() override {
        Http::AbortAll();
        if (offline) Http::SetOffline(false);
    }
    void PollInput() override { Http::Pump(); }

private:
    bool offline;
};

}  // namespace rt
