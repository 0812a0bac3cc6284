/*
 * Finds the themes in a folder, picks the one to mark and tells dark ones by name. A folder counts
 * as a theme when the file that ThemeStyleSheetPath names for it is readable.
 */
#include "i18n/theme_listing.h"

#include <string_view>

#include "platform/dir_listing.h"

namespace vqx::i18n {
namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  // An empty folder gets no slash, which would turn a relative name into one at the root.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::vector<std::string> ListThemeNames(const std::string& themeFolder, std::size_t maxThemes) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : platform::ListFolder(themeFolder)) {
    if (names.size() >= maxThemes) break;
    if (!entry.isDirectory) continue;
    if (!platform::IsReadableFile(ThemeStyleSheetPath(themeFolder, entry.name))) continue;
    names.push_back(entry.name);
  }
  return names;
}

ThemeMark ChooseThemeMark(const std::vector<std::string>& names, const std::string& current) {
  std::optional<std::size_t> exact;
  std::optional<std::size_t> fallback;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == current) exact = i;
    if (names[i].find(DEFAULT_THEME) != std::string::npos) fallback = i;
  }
  if (exact) return {current, exact};
  // The mark may sit on another name: with only "default-blue" listed, current is "default" and
  // the mark is on index 0.
  return {DEFAULT_THEME, fallback};
}

bool IsDarkTheme(const std::string& name) {
  constexpr std::string_view suffix = "-dark";
  // The name must be longer than the suffix, so a bare "-dark" does not count.
  return name == DARK_THEME ||
         (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(),
                                                      suffix) == 0);
}

std::string ThemeStyleSheetPath(const std::string& themeFolder, const std::string& name) {
  return Joined(Joined(themeFolder, name), THEME_STYLE_SHEET);
}

}  // namespace vqx::i18n
