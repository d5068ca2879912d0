// Every core operation answers with its value or one message meant for the user.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tessaro {

template <class T>
using Result = std::expected<T, std::string>;

// Result of an operation that has no value of its own.
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

inline Status ok() { return {}; }

}  // namespace tessaro
