#pragma once
// A message box for the moments when no window of the program exists yet
// (start-up checks): a modal GTK message dialog with an OK button.

#include <string>

namespace vqx::platform::gtk {

// Shows `text` with the title `caption`; returns when the user has closed it.
// Call on the GTK thread after InitGtk.
void ShowOwnerlessMessageBox(const std::string& text, const std::string& caption);

}  // namespace vqx::platform::gtk
