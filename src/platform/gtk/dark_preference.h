#pragma once
// The dark variant of GTK's own widgets for the whole program, through the
// default GtkSettings' "gtk-application-prefer-dark-theme".

#include "platform/dark_preference.h"

namespace vqx::platform::gtk {

// Call after InitGtk, on the same thread.
DarkPreference& GtkDarkPreference();

}  // namespace vqx::platform::gtk
