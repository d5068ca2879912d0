// HTTP status codes written the way people read them in messages: "401 Unauthorized".
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The reason phrase registered for `status` (RFC 9110 and the IANA status code registry;
// 418 reads "I'm a teapot"). Empty for a code that has no registered phrase.
std::string_view reason_phrase(int status);

// "<code> <phrase>", or only the code when no phrase is registered for it: a made-up phrase
// would read as if the server had said it.
std::string status_line(int status);

}  // namespace tessaro
