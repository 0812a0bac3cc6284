#pragma once
// GTK 3 on a Wayland compositor that offers no seat at all (weston's headless
// back end, a kiosk without input devices). GTK then has no keyboard to take
// its keymap from and no pointer to place windows by; it falls back to a
// keymap of its own and goes on, but first fails an assertion on the missing
// seat each time it looks: 27 lines on stderr by the time vqx's main window
// showed on weston 10's headless back end. Nothing is wrong for this program
// there, so exactly those assertions are dropped while the display has no
// seat; every other message goes on to GLib's handler as before.

#include <string_view>

namespace vqx::platform::gtk {

// Installs the filter; call once, before GTK opens the display.
void IgnoreSeatlessDisplayAssertions();

// Whether `message` of the log domain "Gdk" is one of the assertions GTK
// fails on a display without a seat.
bool IsSeatlessDisplayAssertion(std::string_view message);

}  // namespace vqx::platform::gtk
