/*
 * Lists a folder's language files and converts between file names, stems, paths and menu places. A
 * listed file is cut to its stem, and LanguagePath puts the suffix back to reach the same file.
 */
#include "i18n/language_files.h"

#include "platform/dir_listing.h"

namespace vqx::i18n {

std::string StemOf(const std::string& fileName) {
  const std::size_t point = fileName.rfind('.');
  return point == std::string::npos ? fileName : fileName.substr(0, point);
}

std::string LanguagePath(const std::string& folder, const std::string& stem) {
  return folder + stem + LANGUAGE_FILE_SUFFIX;
}

bool IsLanguageStem(const std::string& stem) {
  return !stem.empty() && stem.find('/') == std::string::npos &&
         stem.find('\0') == std::string::npos;
}

std::vector<LanguageFile> ListLanguageFiles(const std::string& folder) {
  const std::string suffix = LANGUAGE_FILE_SUFFIX;
  std::vector<LanguageFile> files;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    if (files.size() == MAX_LANGUAGE_FILES) break;
    // The length test comes first: with a shorter name the subtraction in compare would wrap
    // round.
    if (entry.isDirectory || entry.name.size() < suffix.size() ||
        entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    files.push_back({StemOf(entry.name), folder + entry.name});
  }
  return files;
}

int LanguageSubmenuOf(const std::string& stem) {
  // One unsigned comparison, as on the first code unit: anything below 'A'
  // wraps round to a large value.
  const auto first = static_cast<unsigned char>(stem.empty() ? '\0' : stem.front());
  // 'N' gives 13 and submenu 0, 'O' gives 14 and submenu 1; an empty stem gives -65, which wraps
  // to 65471 and so submenu 1.
  return static_cast<uint16_t>(first - 'A') <= 13 ? 0 : 1;
}

std::string LanguageItemText(const std::string& displayName, const std::string& stem) {
  return displayName + ", [" + stem + "]";
}

}  // namespace vqx::i18n
