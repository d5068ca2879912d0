// Sends cuts of granted media to the page over tessaro://localhost/__preview (WebKitGTK).
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/media.hpp"

namespace tessaro::platform {

// Whether a path under the scheme's root (no leading "/") is the preview address.
bool is_preview_path(std::string_view path);

// Asks `handler` on a worker thread what to send for `request` (it may run a tool for seconds)
// and sends it on the UI thread when it is done: the cut's bytes, read off the UI thread by the
// stream, or the refusal with its message. A preview is sent whole. Call on the UI thread.
void serve_media_in_background(WebKitURISchemeRequest* request, MediaHandler handler);

// Answers a media request that may not be served (another page, no handler).
void refuse_media(WebKitURISchemeRequest* request, int status, const char* message);

}  // namespace tessaro::platform
