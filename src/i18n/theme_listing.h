#pragma once
// Theme folders: a theme is a folder inside the theme folder that holds a
// "Main.css"; its name is the folder's name, unchanged. The Theme menu lists
// them in name order (Linux returns folder entries in no useful order), and
// the current theme is found among them by exact name.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vqx::i18n {

// The theme every installation has, and what an unknown theme falls back to.
inline constexpr const char* DEFAULT_THEME = "default";
// The theme preferred on engines too old to draw the newer ones well.
inline constexpr const char* CLASSIC_THEME = "classic";
inline constexpr const char* THEME_STYLE_SHEET = "Main.css";
// The dark theme: with it the toolkit's own parts turn dark as well.
inline constexpr const char* DARK_THEME = "dark";

// The names of the themes in `themeFolder`, sorted by name in byte order,
// at most `maxThemes` of them. Entries that are not folders, and folders
// without a readable "Main.css", are passed over and take no place.
std::vector<std::string> ListThemeNames(const std::string& themeFolder, std::size_t maxThemes);

// The current theme after the listing and the index of the item that carries
// the menu's mark. A listed name equal to `current` (case-sensitive) keeps it
// and is marked; otherwise the current theme becomes "default" and the mark
// goes to the last listed name that contains "default" (none when no name
// does).
struct ThemeMark {
  std::string current;
  std::optional<std::size_t> marked;
};
ThemeMark ChooseThemeMark(const std::vector<std::string>& names, const std::string& current);

// Whether a theme is dark throughout: "dark", or a name ending in "-dark" as
// GTK names the dark variants of its themes ("Adwaita-dark"). The theme
// "default" is not: it follows the desktop, light or dark.
bool IsDarkTheme(const std::string& name);

// The path of a theme's style sheet: the folder, the name, "Main.css".
std::string ThemeStyleSheetPath(const std::string& themeFolder, const std::string& name);

}  // namespace vqx::i18n
