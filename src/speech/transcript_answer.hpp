// What of a transcript answer reaches the page. The service's object carries dozens of members
// the page never reads, and an answer could carry any amount of structure in them; only the
// members the page's transcript reader uses go on, each only with the type that reader accepts.
#pragma once

#include "base/json.hpp"

namespace tessaro {

// The job's `id`, `status`, `error` and `text` (texts), `audio_duration` (a number), and
// `utterances` and `words` (lists). An utterance keeps `speaker` (a text or a number), `text`,
// `start`, `end` and its `words`; a word keeps `text`, `start`, `end` and `confidence`. A
// member of another type is left out, as the page reads it as absent; so is a list element
// that is not an object. An answer that is not an object becomes an empty object, which the
// page reads the same way (a job still waiting).
// The kept members are moved out of `answer`, so a long transcript is not held twice.
Json kept_transcript_members(Json answer);

}  // namespace tessaro
