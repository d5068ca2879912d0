// Writing to an open file descriptor.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace tessaro {

// Writes every byte of `bytes` to `fd`, going on after interrupted and partial writes. Fails with
// the system's error text, or with "the file accepted no bytes" when a write makes no progress.
Status write_all(int fd, std::string_view bytes);

}  // namespace tessaro
