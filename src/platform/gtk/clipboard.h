#pragma once
// The desktop's clipboard (the CLIPBOARD selection), holding UTF-8 text.
//
// On X11 a clipboard's text lives in the program that put it there. The text
// is marked storable, and StoreClipboard hands it to the desktop's clipboard
// manager when the program ends; without a manager the text goes with the
// program.

#include <string>

namespace vqx::platform::gtk {

// Puts `utf8` on the clipboard (bytes that are not UTF-8 become U+FFFD).
// GTK thread only. False when the clipboard cannot be reached.
bool SetClipboardText(const std::string& utf8);

// Asks the clipboard manager, if one runs, to keep the text this program
// put on the clipboard. Call once before the program ends.
void StoreClipboard();

}  // namespace vqx::platform::gtk
