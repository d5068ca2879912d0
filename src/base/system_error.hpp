// The system's own wording for errno values.
#pragma once

#include <string>

namespace tessaro {

// The system's text for an errno value (the same words strerror gives), safe to call from any
// thread.
std::string system_error_text(int error);

}  // namespace tessaro
