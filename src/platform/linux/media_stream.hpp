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

// Whether a path under the scheme's root is the preview address.
bool is_preview_path(std::string_view path);

// As serve_media, but asks `handler` on a worker thread (it may run a tool for seconds) and
// answers on the UI thread when it is done. The Range header is not passed: a preview is sent
// whole. Call on the UI thread.
void serve_media_in_background(WebKitURISchemeRequest* request, MediaHandler handler);

// Answers a media request that may not be served (another page, no handler).
void refuse_media(WebKitURISchemeRequest* request, int status, const char* message);

}  // namespace tessaro::platform
