#include "platform/gtk/ownerless_message_box.h"

#include <gtk/gtk.h>

#include "platform/gtk/message_boxes.h"
#include "platform/gtk/window_placement.h"

namespace vqx::platform::gtk {

void ShowOwnerlessMessageBox(const std::string& text, const std::string& caption) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  // Under Wayland the compositor places it (and GTK would look for a pointer).
  if (CanPlaceWindows(gtk_widget_get_display(dialog))) {
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  }
  RunMessageDialog(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the dialog's window go before the program goes on (or ends).
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace vqx::platform::gtk
