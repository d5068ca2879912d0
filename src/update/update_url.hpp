// Addresses on the update host.
#pragma once

#include <string_view>

#include "net/url.hpp"

namespace tessaro {

// Case-insensitive comparison of an ASCII host name with the update host.
bool is_update_host(std::string_view host);

// True when a parsed URL is https on the update host (the rule for following redirects too).
bool is_update_host_https(const Url& url);

}  // namespace tessaro
