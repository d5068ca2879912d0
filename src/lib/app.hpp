// Start-up: parse the arguments, open the grant store, build the shared state and the command
// table, show the window and serve the page until the window closes.
#pragma once

namespace tessaro {

// Returns the process exit code.
int run_app(int argc, char** argv);

}  // namespace tessaro
