#pragma once
// The language files of a folder: which files count, in which order, their
// stems, and where each goes in the two Language submenus.

#include <cstdint>
#include <string>
#include <vector>

namespace vqx::i18n {

inline constexpr const char* LANGUAGE_FILE_SUFFIX = ".lang";
inline constexpr const char* DEFAULT_LANGUAGE = "English";
// At most this many files are listed (and get a command).
inline constexpr std::size_t MAX_LANGUAGE_FILES = 256;

struct LanguageFile {
  std::string stem;  // the file name without its last point and what follows
  std::string path;  // folder and file name
};

// The file name without its last point and what follows ("Chinese.Simplified.lang"
// gives "Chinese.Simplified").
std::string StemOf(const std::string& fileName);

// The path of a language's file: `folder` (ending in '/'), the stem, ".lang".
std::string LanguagePath(const std::string& folder, const std::string& stem);

// Whether `stem` may name a file of the language folder: not empty, and no
// path separator, so a stored setting cannot point outside the folder.
bool IsLanguageStem(const std::string& stem);

// The files of `folder` (ending in '/') whose names end in ".lang", folders
// skipped, in the platform's listing order (by name, byte order), at most
// MAX_LANGUAGE_FILES of them.
std::vector<LanguageFile> ListLanguageFiles(const std::string& folder);

// Submenu 0 ("A-N") for a stem that starts with an upper-case Latin letter
// from A to N, submenu 1 ("O-Z") for every other start (lower case, digits,
// letters of other scripts, an empty stem).
int LanguageSubmenuOf(const std::string& stem);

// The item text of a language in the menu: "<display name>, [<stem>]".
std::string LanguageItemText(const std::string& displayName, const std::string& stem);

}  // namespace vqx::i18n
