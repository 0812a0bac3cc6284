#include "platform/gtk/clipboard.h"

#include <gtk/gtk.h>

namespace vqx::platform::gtk {
namespace {

bool ownsText = false;

}  // namespace

bool SetClipboardText(const std::string& utf8) {
  // A Wayland clipboard belongs to a seat; on a compositor without one (a
  // headless one) GTK 3 offers the text through a data device it never got,
  // and crashes in gtk_selection_add_targets. Such a display has no clipboard.
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || gdk_display_get_default_seat(display) == nullptr) return false;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return false;
  g_autofree gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
  gtk_clipboard_set_text(clipboard, valid, -1);
  // Every target is storable: a clipboard manager keeps the text after exit.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  ownsText = true;
  return true;
}

void StoreClipboard() {
  if (!ownsText) return;
  if (GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) {
    gtk_clipboard_store(clipboard);
  }
}

}  // namespace vqx::platform::gtk
