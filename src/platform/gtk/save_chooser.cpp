/*
 * Shows a save dialog from the constructor and passes the answer to a callback. Nothing blocks:
 * the answer arrives through OnResponse from the GTK main loop. The signal holds this object as a
 * raw pointer, so the destructor cuts that link before it closes the dialog.
 */
#include "platform/gtk/save_chooser.h"

#include <gtk/gtk.h>

#include <utility>

namespace vqx::platform::gtk {

SaveChooser::SaveChooser(GtkWidget* parent, const SaveFileRequest& request, Chosen chosen)
    : chosen_(std::move(chosen)) {
  native_ = gtk_file_chooser_native_new(request.title.c_str(),
                                        parent ? GTK_WINDOW(parent) : nullptr,
                                        GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native_), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native_);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!request.filterPattern.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filterName.c_str());
    gtk_file_filter_add_pattern(filter, request.filterPattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
  gtk_file_chooser_set_current_name(chooser, request.proposedName.c_str());
  // Connected before the dialog is shown, so that no answer goes unheard.
  g_signal_connect(native_, "response", G_CALLBACK(OnResponse), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native_));
}

SaveChooser::~SaveChooser() {
  g_signal_handlers_disconnect_by_data(native_, this);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native_));
  // Destroying a native dialog does not release the caller's reference, unlike destroying a
  // GtkWindow, so it is dropped here.
  g_object_unref(native_);
}

void SaveChooser::OnResponse(GtkFileChooserNative* native, int response, void* data) {
  auto* self = static_cast<SaveChooser*>(data);
  std::optional<std::string> path;
  // Cancelling, closing and an accepted choice without a local file name all leave the path as
  // nullopt.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
      path = name;
      g_free(name);
    }
  }
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native));
  // The answer may delete this chooser: nothing of it is touched afterwards.
  Chosen chosen = std::move(self->chosen_);
  if (chosen) chosen(std::move(path));
}

}  // namespace vqx::platform::gtk
