// Native file dialogs on GTK (GtkFileChooserNative: the desktop portal when there is one).
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "platform/dialogs.hpp"

namespace tessaro::platform {

class GtkDialogs final : public Dialogs {
 public:
  // `parent` may be null until the window exists; dialogs are then not transient.
  void set_parent(GtkWindow* parent) { parent_.store(parent); }

  // Blocks the calling worker thread; must not be called on the GTK thread.
  DialogAnswer show(const DialogRequest& request) override;

  // On the GTK thread once the main loop has ended: answers every dialog still open or waiting
  // to open as closed without an answer, and every later one at once, so that no worker waits
  // for a loop that will not run again.
  void close_all();

  struct Pending;
  // Called on the GTK thread when a dialog has answered.
  void forget(Pending* pending);

 private:
  std::atomic<GtkWindow*> parent_{nullptr};
  std::mutex pending_mutex_;
  std::unordered_set<Pending*> pending_;
  bool closed_ = false;
#ifdef TESSARO_TESTING
  // Scripted answers for end-to-end tests: one JSON object per line of the file named by
  // TESSARO_TEST_DIALOG_SCRIPT, consumed in order.
  std::mutex script_mutex_;
  std::size_t script_consumed_ = 0;
  bool scripted(const DialogRequest& request, DialogAnswer& answer);
#endif
};

}  // namespace tessaro::platform
