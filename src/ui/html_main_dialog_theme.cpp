// Themes: the start-up choice, the Theme menu's listing and ApplyTheme.

#include "i18n/theme_listing.h"
#include "platform/file_uri.h"
#include "sysinfo/settings.h"
#include "sysinfo/version.h"
#include "ui/html_main_dialog.h"

namespace vqx::ui {

void CDHtmlMainDialog::ChooseThemeAtStart() {
  currentTheme.clear();
  if (sysinfo::PrefersClassicTheme()) {
    currentTheme =
        sysinfo::ReadSettingString(settingsPath, sysinfo::KEY_THEME, i18n::CLASSIC_THEME);
  }
  // Also when the setting is there but empty; the listing settles whether the
  // named theme exists.
  if (currentTheme.empty()) {
    currentTheme =
        sysinfo::ReadSettingString(settingsPath, sysinfo::KEY_THEME, i18n::DEFAULT_THEME);
  }
}

void CDHtmlMainDialog::ListThemes() {
  Menu* bar = GetMenu();
  Menu* popup = bar ? bar->SubMenuAt(themeMenuPos) : nullptr;
  themeNames = i18n::ListThemeNames(themeFolder, MAX_THEMES);
  const auto count = static_cast<uint32_t>(themeNames.size());
  if (popup) {
    for (uint32_t i = 0; i < count; ++i) {
      popup->AppendItem(themeNames[i], THEME_COMMAND_BASE + i);
      popup->ItemAt(static_cast<int>(popup->Count()) - 1)->radio = true;
    }
  }
  const i18n::ThemeMark mark = i18n::ChooseThemeMark(themeNames, currentTheme);
  currentTheme = mark.current;
  if (popup) {
    // With no item to mark, a command outside the range clears every mark.
    const uint32_t marked =
        mark.marked ? THEME_COMMAND_BASE + static_cast<uint32_t>(*mark.marked) : 0;
    popup->CheckRadioByCommand(THEME_COMMAND_BASE, THEME_COMMAND_BASE + count, marked);
  }
}

namespace {

platform::DarkPreference* darkPreference = nullptr;

}  // namespace

void CDHtmlMainDialog::SetDarkPreference(platform::DarkPreference* preference) {
  darkPreference = preference;
}

std::string CDHtmlMainDialog::ThemeStyleSheetUri() const {
  return platform::FileUriFromPath(i18n::ThemeStyleSheetPath(themeFolder, currentTheme));
}

void CDHtmlMainDialog::OnThemeApplied(const std::string&) {}

void CDHtmlMainDialog::ApplyTheme(std::string name) {
  const std::string uri = platform::FileUriFromPath(i18n::ThemeStyleSheetPath(themeFolder, name));
  // The window runs `done` only while it exists, and this dialog outlives it.
  SetFirstStyleSheetHref(uri, [this, settings = settingsPath, name, uri](bool taken) {
    if (!taken) return;  // the page keeps its look, and so does everything around it
    sysinfo::WriteSetting(settings, sysinfo::KEY_THEME, name);
    if (darkPreference != nullptr) darkPreference->PreferDark(i18n::IsDarkTheme(name));
    OnThemeApplied(uri);
  });
}

}  // namespace vqx::ui
