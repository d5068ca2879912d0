// Streams granted media to the web view's player over tessaro://localhost/__media (WebKitGTK).
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/media.hpp"

namespace tessaro::platform {

// Whether a path under the scheme's root (no leading "/") is the media address.
bool is_media_path(std::string_view path);

// Asks `handler` what to send for `request` and sends it: the file's bytes read off the UI
// thread, or the refusal with its message. Call on the UI thread.
void serve_media(WebKitURISchemeRequest* request, const MediaHandler& handler);

// Answers a media request that may not be served (another page, no handler).
void refuse_media(WebKitURISchemeRequest* request, int status, const char* message);

}  // namespace tessaro::platform
