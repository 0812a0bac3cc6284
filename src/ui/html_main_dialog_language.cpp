// Languages: the text lookup, the start-up choice and the listing of the
// language files in the two Language submenus.

#include "i18n/language_choice.h"
#include "i18n/language_files.h"
#include "i18n/language_texts.h"
#include "i18n/program_texts.h"
#include "platform/ini_file.h"
#include "platform/locale_id.h"
#include "sysinfo/settings.h"
#include "ui/html_main_dialog.h"
#include "ui/quarrim_dlg_app.h"

namespace vqx::ui {

inline constexpr const char* MISSING_LANGUAGE_FILES = "Fatal Error. Missing Language Files!!";

// The current language's text, else the English file's, else empty.
std::string CDHtmlDialogEx::GetLangText(const std::string& section, const std::string& key) const {
  return i18n::LanguageText(currentLangPath, defaultLangPath, section, key);
}

std::string CDHtmlDialogEx::GetLangText(i18n::Text text) const {
  return i18n::ProgramTextOf(currentLangPath, defaultLangPath, text);
}

// Needs settingsPath and langFolder to be set. The default path does not depend on the choice, so
// GetLangText has its fallback whatever language wins. userLocaleText is filled only when the
// stored language cannot be used.
void CDHtmlMainDialog::ChooseLanguageAtStart() {
  const std::string stored = sysinfo::ReadSettingString(settingsPath, sysinfo::KEY_LANGUAGE, "");
  defaultLangPath = i18n::LanguagePath(langFolder, i18n::DEFAULT_LANGUAGE);
  const uint32_t locale = platform::UserDefaultLocaleId();
  if (!i18n::StoredLanguageUsable(langFolder, stored)) userLocaleText = i18n::LocaleIdText(locale);
  currentLang = i18n::ChooseStartLanguage(langFolder, stored, locale);
  currentLangPath = i18n::LanguagePath(langFolder, currentLang);
}

// Meant for one call per menu: langNames is appended to, not cleared, and a second call would
// number on from the old end and remove a real item in place of the placeholder.
void CDHtmlMainDialog::ListLanguages() {
  Menu* bar = GetMenu();
  Menu* languages = bar != nullptr ? bar->SubMenuAt(langMenuPos) : nullptr;
  Menu* submenus[2] = {languages != nullptr ? languages->SubMenuAt(0) : nullptr,
                       languages != nullptr ? languages->SubMenuAt(1) : nullptr};
  for (Menu* submenu : submenus) {
    if (submenu != nullptr) submenu->RemoveAt(0);  // the placeholder
  }

  // Zero can stand for "no match" because language commands start at 38912.
  uint32_t marked = 0;
  for (const i18n::LanguageFile& file : i18n::ListLanguageFiles(langFolder)) {
    // The command is the base plus the file's index in langNames, so the third file gets 38914.
    // One numbering runs through both submenus.
    const uint32_t command = LANGUAGE_COMMAND_BASE + static_cast<uint32_t>(langNames.size());
    const std::string name = platform::ReadIniString(file.path, "Language", "LANGUAGE", "");
    if (Menu* submenu = submenus[i18n::LanguageSubmenuOf(file.stem)]) {
      submenu->AppendItem(i18n::LanguageItemText(name, file.stem), command);
    }
    // Stored even when the submenu is absent, which keeps each command in step with its index.
    langNames.push_back(file.stem);
    if (file.stem == currentLang) marked = command;
  }

  const auto count = static_cast<uint32_t>(langNames.size());
  if (marked != 0) {
    // The range spans both submenus, so both get the same call although the marked item sits in
    // one of them.
    for (Menu* submenu : submenus) {
      if (submenu != nullptr) {
        submenu->CheckRadioByCommand(LANGUAGE_COMMAND_BASE, LANGUAGE_COMMAND_BASE + count, marked);
      }
    }
  } else {
    // Reached when no listed file has the stem currentLang, which includes an empty listing. The
    // text is built in and needs no language file.
    MessageBoxOk(MISSING_LANGUAGE_FILES, CurrentApplicationPaths().appTitle);
  }
}

}  // namespace vqx::ui
