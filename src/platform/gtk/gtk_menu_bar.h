#pragma once
// Builds a GtkMenuBar that shows a platform::Menu: popups, items with
// mnemonics, separators, grey items and radio or check marks.

#include <cstdint>
#include <string>

#include "platform/menu_model.h"

typedef struct _GtkWidget GtkWidget;

namespace vqx::platform::gtk {

using MenuActivate = void (*)(void* context, uint32_t command);

// A new menu bar (not yet shown); choosing an item calls `activate` with its
// command. A check item keeps the mark the menu gives it: the click itself
// never toggles it.
GtkWidget* BuildMenuBar(const Menu& menu, MenuActivate activate, void* context);

// "&File" -> "_File", "A&&B" -> "A&B", "a_b" -> "a__b" (GTK's mnemonic form).
std::string GtkMnemonicLabel(const std::string& text);

}  // namespace vqx::platform::gtk
