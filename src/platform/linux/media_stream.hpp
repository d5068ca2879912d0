// Sends cuts of granted media to the page over tessaro://localhost/__preview (WebKitGTK).
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "base/job_slots.hpp"
#include "platform/media.hpp"

namespace tessaro::platform {

// Whether a path under the scheme's root (no leading "/") is the preview address.
bool is_preview_path(std::string_view path);

// Previews cut at once, and previews kept waiting for one of those to end. Each cut is an ffmpeg
// decoding and encoding video, so a third one would only slow the two already running; the
// page asks for one clip at a time, so a line of a few covers an editor skipping through clips.
inline constexpr std::size_t kPreviewsAtOnce = 2;
inline constexpr std::size_t kPreviewsWaiting = 8;
inline constexpr const char* kPreviewsBusyMessage =
    "Too many previews are being prepared at once. Play this clip again in a moment.";

// Asks `handler` on a worker thread what to send for `request` (it may run a tool for seconds)
// and sends it on the UI thread when it is done: the cut's bytes, read off the UI thread by the
// stream, or the refusal with its message. The work waits its turn in
// `slots`; past their line it is refused at once (429). Call on the UI thread.
void serve_media_in_background(WebKitURISchemeRequest* request, MediaHandler handler,
                               const std::shared_ptr<JobSlots>& slots);

// Answers a media request that may not be served (another page, no handler).
void refuse_media(WebKitURISchemeRequest* request, int status, const char* message);

}  // namespace tessaro::platform
