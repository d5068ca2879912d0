// Whether this platform can take a verified update from the application and install it. macOS
// opens the disk image after the code-signing tools accepted it; a platform without those tools
// has nothing to hand the image to, so the application must not offer the download there.
#pragma once

#include <string>

namespace tessaro::platform {

struct UpdateHandoff {
  bool available = false;
  // When not available: how this build is updated instead, said plainly to the user.
  std::string how_to_update;
};

UpdateHandoff update_handoff();

}  // namespace tessaro::platform
