#pragma once
// Start-up of the GTK side: initialise GTK once on the window's thread, then
// hand the window factory to the dialog classes.

#include <memory>

#include "platform/html_window.h"

namespace vqx::platform::gtk {

// Initialises GTK; false when no display can be opened.
bool InitGtk(int* argc, char*** argv);

// The factory of GTK/WebKit windows. Call after InitGtk, on the same thread.
std::unique_ptr<HtmlWindowFactory> MakeHtmlWindowFactory();

}  // namespace vqx::platform::gtk
