// File > Save Image and Ctrl+Shift+S: the page as shown, as a PNG file.

#include "platform/system_facts.h"
#include "platform/whole_file.h"
#include "ui/picture_file.h"
#include "ui/quarrim_dlg.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {

void CQuarrimDlg::OnSaveImage() {
  platform::HtmlWindow* native = Window();
  if (native == nullptr) return;
  platform::SaveFileRequest request;
  request.title = GetLangText(i18n::Text::kPictureTitle);
  request.folder = ProposedPictureFolder();
  request.proposedName = PictureFileName(platform::LocalTimeNow());
  request.filterName = GetLangText(i18n::Text::kPictureFileType);
  request.filterPattern = "*.png";
  // The window answers on its own thread, and never once it is gone, so the
  // dialog (which outlives its window) is there for both answers.
  native->ChooseSaveFile(request, [this](std::optional<std::string> path) {
    platform::HtmlWindow* window = Window();
    if (!path || window == nullptr) return;
    // Taken after the chooser has closed, of the page as it is then.
    window->SnapshotPage([this, path = *path](platform::PageSnapshot shot) {
      const std::string& caption = CurrentApplicationPaths().appTitle;
      if (!shot.status) {
        MessageBoxOk(GetLangText(i18n::Text::kPictureNotTaken) + "\n" +
                         shot.status.error().message(),
                     caption);
        return;
      }
      if (const platform::Status saved = platform::SaveWholeFile(path, shot.png); !saved) {
        MessageBoxOk(GetLangText(i18n::Text::kPictureNotSaved) + "\n" +
                         saved.error().message() + ": " + path,
                     caption);
      }
    });
  });
}

}  // namespace vqx::ui
