// Languages: the text lookup, the start-up choice and the listing of the
// language files in the two Language submenus.

#include "platform/ini_file.h"
#include "ui/html_main_dialog.h"

namespace vqx::ui {

// The current language's text, else the English file's, else empty.
std::string CDHtmlDialogEx::GetLangText(const std::string& section, const std::string& key) const {
  std::string text = platform::ReadIniString(currentLangPath, section, key, "");
  if (text.empty()) text = platform::ReadIniString(defaultLangPath, section, key, "");
  return text;
}

void CDHtmlMainDialog::ChooseLanguageAtStart() {
  currentLang = "English";
  defaultLangPath = langFolder + "English.lang";
  currentLangPath = defaultLangPath;
}

void CDHtmlMainDialog::ListLanguages() {}

}  // namespace vqx::ui
