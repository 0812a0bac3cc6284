#pragma once
// The desktop's file chooser for saving one file (GtkFileChooserNative: the
// desktop portal where one runs, GTK's own dialog elsewhere).

#include <functional>
#include <optional>
#include <string>

#include "platform/html_window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkFileChooserNative GtkFileChooserNative;

namespace vqx::platform::gtk {

class SaveChooser {
 public:
  using Chosen = std::function<void(std::optional<std::string> path)>;
  // A chooser modal for `parent`, shown at once. `chosen` runs once with the
  // user's answer (a local path, or nullopt for cancel).
  SaveChooser(GtkWidget* parent, const SaveFileRequest& request, Chosen chosen);
  // Closes the dialog unanswered when it is still open.
  ~SaveChooser();
  SaveChooser(const SaveChooser&) = delete;
  SaveChooser& operator=(const SaveChooser&) = delete;

 private:
  static void OnResponse(GtkFileChooserNative* native, int response, void* data);

  GtkFileChooserNative* native_ = nullptr;
  Chosen chosen_;
};

}  // namespace vqx::platform::gtk
