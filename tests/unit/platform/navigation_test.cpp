// What the main view may show: only the interface, and links the link rule hands to the system.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/webkit_shell.hpp"

namespace tessaro::platform {
namespace {

using Navigation = WebKitShell::Navigation;

// One row of the table: what is asked for, how it was asked for, and the answer expected.
// link_clicked and new_window are separate because a script can ask for a window without any
// click, and the two lead to different answers.
struct Case {
  const char* what;
  std::string uri;
  std::string root;
  bool link_clicked;
  bool new_window;
  guint modifiers;
  Navigation expected;
};

TEST(ShellNavigation, OnlyTheInterfaceIsShownAndTheLinkRuleStays) {
  const std::string app = kStartUri;
  const std::string dev = "http://localhost:1420/";
  const Case cases[] = {
      {"the interface", "tessaro://localhost/", app, false, false, 0, Navigation::follow},
      {"a place in the interface", "tessaro://localhost/#stay-here", app, true, false, 0,
       Navigation::follow},
      {"a media address shown as a page",
       "tessaro://localhost/__preview?path=%2Fh%2Fa.html&start=0&end=1", app, false, false, 0,
       Navigation::refuse},
      {"a command address shown as a page", "tessaro://localhost/__call/read_text_file", app, false,
       false, 0, Navigation::refuse},
      {"a file dropped on the window", "file:///home/u/Films/clip.mov", app, false, false, 0,
       Navigation::refuse},
      {"the file system by script", "file:///", app, false, false, 0, Navigation::refuse},
      {"a loopback page by script", "http://127.0.0.1:8080/", app, false, false, 0,
       Navigation::refuse},
      {"a host that only begins like the interface's", "tessaro://localhost.evil/", app, false,
       false, 0, Navigation::refuse},
      {"an empty page", "about:blank", app, false, false, 0, Navigation::refuse},
      {"a plain web link", "https://example.org/help", app, true, false, 0, Navigation::refuse},
      {"a _blank web link", "https://example.org/help", app, true, true, 0,
       Navigation::open_externally},
      {"a web link with Ctrl", "https://example.org/help", app, true, false, GDK_CONTROL_MASK,
       Navigation::open_externally},
      {"a mail link with Shift", "mailto:a@example.org", app, true, false, GDK_SHIFT_MASK,
       Navigation::open_externally},
      {"a _blank link to a file", "file:///etc/passwd", app, true, true, 0, Navigation::refuse},
      {"a new window of the interface", "tessaro://localhost/", app, false, true, 0,
       Navigation::refuse},
      {"the development server", "http://localhost:1420/src/main.tsx", dev, false, false, 0,
       Navigation::follow},
      {"the embedded interface beside the development server", "tessaro://localhost/", dev, false,
       false, 0, Navigation::refuse},
  };
  for (const Case& c : cases) {
    // The fifth argument stays 1 for the whole table, so rows differ only in the fields of Case.
    // EXPECT_EQ lets the loop go on, so one failing row does not hide the later ones.
    EXPECT_EQ(
        WebKitShell::decide_navigation(c.uri, c.root, c.link_clicked, c.new_window, 1, c.modifiers),
        c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace tessaro::platform
