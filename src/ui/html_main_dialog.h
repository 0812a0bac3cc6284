#pragma once
// CDHtmlMainDialog: the base of the main window. It holds the theme and
// language state, routes the theme commands, and keeps the window hidden
// until its page has been shown.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dark_preference.h"
#include "ui/html_dialog_ex.h"

namespace vqx::ui {

// Dialog template and placeholder document of the main window.
inline constexpr uint32_t kMainDialogTemplateId = 102;
inline constexpr uint32_t kMainDialogHtmlId = 104;

// Theme items of the Theme popup and language items of the two language
// submenus get consecutive commands from these bases, at most 256 each.
inline constexpr uint32_t THEME_COMMAND_BASE = 0x9600;     // 38400
inline constexpr uint32_t LANGUAGE_COMMAND_BASE = 0x9800;  // 38912
inline constexpr uint32_t MAX_THEMES = 256;
inline constexpr uint32_t MAX_LANGUAGES = 256;

class CDHtmlMainDialog : public CDHtmlDialogEx {
 public:
  CDHtmlMainDialog(std::string themeDir, int32_t themeIndex, std::string langDir, int32_t langIndex,
                   CDHtmlDialogEx* parent);

  // --- Fields ---
  std::string userLocaleText;
  std::string themeFolder;
  std::string langFolder;
  int32_t themeMenuPos;
  int32_t langMenuPos;
  std::vector<std::string> themeNames;
  std::vector<std::string> langNames;
  std::string currentTheme;
  std::string currentLang;

  // Points the page's first style sheet at the theme's "Main.css" and, once the
  // page has taken it, stores the name under "Theme" in the settings file,
  // turns the toolkit dark for a dark theme (back to the desktop's choice for
  // any other) and hands the sheet to the windows that follow the theme.
  void ApplyTheme(std::string name);
  // The current theme's "Main.css" as a file URI, for the other windows' pages.
  std::string ThemeStyleSheetUri() const;
  // Where ApplyTheme sends the toolkit's dark preference; null (the default,
  // and the tests' unless they record it): nowhere. Set before the window opens.
  static void SetDarkPreference(platform::DarkPreference* preference);
  // Start-up choice of theme and language and the listing of both in the
  // menus: the theme half first, then the language half.
  void InitThemeAndLanguage();
  void InitThemeAndLanguageMenus();

  // The halves (html_main_dialog_theme.cpp, html_main_dialog_language.cpp).
  void ChooseThemeAtStart();
  void ListThemes();
  void ChooseLanguageAtStart();
  void ListLanguages();

 protected:
  // Theme commands (THEME_COMMAND_BASE + index), then the usual routing.
  bool OnCommand(uint32_t command) override;
  // While pageShown is 0, takes POSITION_SHOWS_WINDOW out of every change.
  void OnWindowPosChanging(uint32_t& flags) override;
  // The page has taken the theme's sheet (`styleSheetUri`): other windows
  // that show the theme take it too. Nothing here.
  virtual void OnThemeApplied(const std::string& styleSheetUri);
};

}  // namespace vqx::ui
