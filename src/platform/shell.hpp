// The window shell: the one window hosting the interface in the system web view, the page's
// command channel and events, the native dialogs and the system opener that belong to it, and
// the application's single instance per user.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/dialogs.hpp"
#include "platform/events.hpp"
#include "platform/media.hpp"
#include "platform/opener.hpp"
#include "platform/scheme_calls.hpp"

namespace tessaro::platform {

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self'; font-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' blob:; script-src 'self'";
inline constexpr const char* kStartUri = "tessaro://localhost/";

// The interface's file of a path ("index.html"), or null when there is none.
using FileLookup = std::function<std::optional<std::string_view>(std::string_view path)>;

struct ShellOptions {
  FileLookup files;
  bool automation = false;                // let WebDriver drive the view (test builds only)
  std::optional<std::string> dev_server;  // load from the development server instead
  // Files named on the command line, absolute: opened by this instance, or handed to the one
  // already running.
  std::vector<std::filesystem::path> open_files;
};

// Answers one call of the page. Safe to call from any thread, exactly once.
using Reply = std::function<void(Result<std::string> json_or_message)>;
// Receives the text the page posted and a way to answer it.
using MessageHandler = std::function<void(std::string message, Reply reply)>;
// Receives, on the UI thread, the files the application was asked to open (by this launch's
// command line, a later launch's, or the desktop), once the page's handlers are in place.
using OpenHandler = std::function<void(std::vector<std::filesystem::path> files)>;
// What serves the page: its messages on the command channel, its calls with large payloads
// over the application's own scheme, and the cuts of media it plays, fetched there.
struct PageHandlers {
  MessageHandler messages;
  SchemeCallHandler calls;
  // Short cuts of granted media (tessaro://localhost/__preview), made off the UI thread.
  MediaHandler preview;
  OpenHandler open;
};
// Runs once the window exists and before the page loads: the handlers of the page's calls, or
// the message that ends the start.
using Setup = std::function<Result<PageHandlers>()>;

class Shell : public EventSink {
 public:
  // Usable before run() (their effects wait for the window) and until the shell goes away.
  virtual Dialogs& dialogs() = 0;
  virtual Opener& opener() = 0;

  // The first launch for the user creates the window, calls `setup`, loads the interface and
  // serves it until the window closes; every dialog still open is then answered as closed and
  // the call returns 0. A failed setup prints its message and returns 1. A later launch hands
  // over to the running one, which brings its window forward (and opens the files the later
  // launch names), and returns 0 at once.
  virtual int run(const Setup& setup) = 0;
};

// The shell of this system (GTK and WebKitGTK on Linux).
std::unique_ptr<Shell> make_system_shell(ShellOptions options);

}  // namespace tessaro::platform
