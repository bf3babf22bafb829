// The transfers of the HTTP backend this build has: libcurl's multi interface on
// the desktop (Http.cpp), the browser's fetch in the web build (HttpFetch.cpp).
// Http.h's functions, which every build shares (HttpRequest.cpp), call these.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/runtime/services/Http.h"

namespace rt::httpbackend {

std::shared_ptr<HttpRequest> Start(std::string url, HttpRequest::Body body, const HttpOptions& options);
void Pump();
bool PumpUntilDone(const HttpRequest& request, std::chrono::milliseconds limit);
void AbortAll();
size_t InFlight();

}  // namespace rt::httpbackend
