#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl-C in the terminal, a kill, the end of the
// desktop session) delivered as a call on the window's thread, so the program
// can end the way a user would end it instead of dying mid-run.

#include <functional>

namespace vqx::platform::gtk {

// Call once, on the window's thread, after InitGtk.
void OnTerminationSignal(std::function<void()> handler);

}  // namespace vqx::platform::gtk
