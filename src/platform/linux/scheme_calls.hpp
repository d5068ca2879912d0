// The scheme side of command calls over tessaro://localhost/__call/<command> (WebKitGTK).
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/scheme_calls.hpp"

namespace tessaro::platform {

// Whether a path under the scheme's root (no leading "/") names a command call, and which.
bool is_scheme_call_path(std::string_view path, std::string_view* command);

// Reads the call from `request` and hands it to `handler`; the reply finishes the request on
// the UI thread. Call on the UI thread.
void serve_scheme_call(WebKitURISchemeRequest* request, std::string_view command,
                       const SchemeCallHandler& handler);

// Answers a call that may not be served (another page, no handler) with `message`.
void refuse_scheme_call(WebKitURISchemeRequest* request, const char* message);

}  // namespace tessaro::platform
