#include "platform/gtk/message_boxes.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace vqx::platform::gtk {
namespace {

// GTK thread only, like the boxes themselves.
std::vector<GtkDialog*> openBoxes;
bool terminating = false;

}  // namespace

void RunMessageDialog(GtkDialog* dialog) {
  if (terminating) return;
  openBoxes.push_back(dialog);
  gtk_dialog_run(dialog);
  std::erase(openBoxes, dialog);
}

void CloseMessageBoxesForTermination() {
  terminating = true;
  // A response ends the box's own loop; its caller then destroys it.
  const std::vector<GtkDialog*> boxes = openBoxes;
  for (GtkDialog* box : boxes) gtk_dialog_response(box, GTK_RESPONSE_DELETE_EVENT);
}

}  // namespace vqx::platform::gtk
