#include "base/system_error.hpp"

#include <system_error>

namespace tessaro {

// strerror may hand back a buffer shared between threads; the category's message copies.
std::string system_error_text(int error) { return std::system_category().message(error); }

}  // namespace tessaro
