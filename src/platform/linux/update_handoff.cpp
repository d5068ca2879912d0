#include "platform/update_handoff.hpp"

#ifdef TESSARO_TESTING
#include <cstdlib>
#endif

namespace tessaro::platform {

namespace {

constexpr const char* kHowToUpdate =
    "This build of Tessaro can't install updates itself. Install the new version the same way "
    "you installed this one (for example with your system's package manager), then start "
    "Tessaro again.";

#ifdef TESSARO_TESTING
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
#endif

}  // namespace

UpdateHandoff update_handoff() {
#ifdef TESSARO_TESTING
  // Test builds given stand-ins for the code-signing tools run the whole macOS path: download,
  // checks and the hand-off to the system opener.
  if (set("TESSARO_TEST_CODESIGN") && set("TESSARO_TEST_SPCTL")) return {true, {}};
#endif
  return {false, kHowToUpdate};
}

}  // namespace tessaro::platform
