// Themes: the start-up choice, the Theme menu's listing and ApplyTheme.

#include "platform/file_uri.h"
#include "platform/ini_file.h"
#include "ui/html_main_dialog.h"

namespace vqx::ui {

void CDHtmlMainDialog::ChooseThemeAtStart() { currentTheme = "default"; }

void CDHtmlMainDialog::ListThemes() {}

void CDHtmlMainDialog::ApplyTheme(std::string name) {
  const std::string sheet = themeFolder + "/" + name + "/Main.css";
  SetFirstStyleSheetHref(platform::FileUriFromPath(sheet),
                         [settings = settingsPath, name](bool taken) {
                           if (taken) platform::WriteIniString(settings, "Setting", "Theme", name);
                         });
}

}  // namespace vqx::ui
