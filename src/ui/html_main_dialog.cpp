/*
 * Turns theme commands into a call of ApplyTheme and a moved menu mark, and holds back the
 * window's show flag until a page is shown. Start-up takes two passes, choosing and then listing.
 * The order matters because both listings read the names chosen before them to decide which item
 * to mark.
 */
#include "ui/html_main_dialog.h"

#include <utility>


namespace vqx::ui {

CDHtmlMainDialog::CDHtmlMainDialog(std::string themeDir, int32_t themeIndex, std::string langDir,
                                   int32_t langIndex, CDHtmlDialogEx* parent)
    : CDHtmlDialogEx(kMainDialogTemplateId, kMainDialogHtmlId, parent),
      themeFolder(std::move(themeDir)),
      langFolder(std::move(langDir)),
      themeMenuPos(themeIndex),
      langMenuPos(langIndex) {}

bool CDHtmlMainDialog::OnCommand(uint32_t command) {
  const auto themeCount = static_cast<uint32_t>(themeNames.size());
  // With three themes, 38400 to 38402 pass and 38401 picks themeNames[1]; an empty list lets
  // nothing through.
  if (command >= THEME_COMMAND_BASE && command < THEME_COMMAND_BASE + themeCount) {
    currentTheme = themeNames[command - THEME_COMMAND_BASE];
    ApplyTheme(currentTheme);
    if (Menu* menu = GetMenu()) {
      if (Menu* themes = menu->SubMenuAt(themeMenuPos)) {
        themes->CheckRadioByCommand(THEME_COMMAND_BASE, THEME_COMMAND_BASE + themeCount, command);
      }
    }
  }
  return CDHtmlDialogEx::OnCommand(command);
}

void CDHtmlMainDialog::OnWindowPosChanging(uint32_t& flags) {
  if (pageShown == 0) flags &= ~POSITION_SHOWS_WINDOW;
}

void CDHtmlMainDialog::InitThemeAndLanguage() {
  ChooseThemeAtStart();
  ChooseLanguageAtStart();
}

void CDHtmlMainDialog::InitThemeAndLanguageMenus() {
  ListThemes();
  ListLanguages();
}

}  // namespace vqx::ui
