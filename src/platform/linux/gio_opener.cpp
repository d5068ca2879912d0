#include "platform/linux/gio_opener.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>

namespace tessaro::platform {

Status GioOpener::open_uri(const std::string& uri) {
#ifdef TESSARO_TESTING
  // Tests record what would have been opened instead of starting a browser.
  if (const char* log = std::getenv("TESSARO_TEST_OPENER_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app);
    out << uri << '\n';
    if (!out) return fail("cannot write the opener log");
    return ok();
  }
#endif
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return fail(message);
  }
  return ok();
}

}  // namespace tessaro::platform
