/*
 * Builds the picture's file name from a time and works out which folder to propose for it. The
 * overload without arguments collects the user's paths and hands them to the other one, which
 * reads the file's text and passes it to PicturesFolderOf. That function goes through the text
 * line by line, with PicturesValue taking each line apart. Parsing works on text alone; whether a
 * folder exists is asked through isFolder at the end.
 */
#include "ui/picture_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/config_dir.h"
#include "platform/dir_listing.h"

namespace vqx::ui {
namespace {

// A user-dirs.dirs file holds a dozen short lines; anything longer is not one.
constexpr std::streamsize MAX_USER_DIRS_BYTES = 64 * 1024;

// The result is a view into the caller's text and must not outlive it. A carriage return is
// dropped at the end only, which copes with CRLF lines.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of one XDG_PICTURES_DIR line, unquoted and with "\" escapes
// taken; nullopt for a line of another key.
std::optional<std::string> PicturesValue(std::string_view line) {
  constexpr std::string_view KEY = "XDG_PICTURES_DIR";
  line = Trimmed(line);
  // This is only a prefix test; a longer key that starts the same way is turned down by the check
  // for "=" below.
  if (line.rfind(KEY, 0) != 0) return std::nullopt;
  line = Trimmed(line.substr(KEY.size()));
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = Trimmed(line.substr(1));
  // The size test comes first because a single quote mark would count as both the opening and the
  // closing one.
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return std::nullopt;
  line = line.substr(1, line.size() - 2);
  std::string value;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash yields the character after it, so \$ becomes $; one at the very end has nothing
    // to escape and is kept.
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return value;
}

}  // namespace

// Zero padding gives 32 characters for a four-digit year, well inside the buffer, and makes such
// names sort by time.
std::string PictureFileName(const platform::LocalDateTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "VeskQuarrimX-%04d%02d%02d-%02d%02d%02d.png", t.year, t.month,
                t.day, t.hour, t.minute, t.second);
  return name;
}

std::optional<std::string> PicturesFolderOf(std::string_view userDirs, const std::string& home) {
  std::optional<std::string> folder;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    const std::string_view line = userDirs.substr(0, end);
    userDirs = end == std::string_view::npos ? std::string_view() : userDirs.substr(end + 1);
    std::optional<std::string> value = PicturesValue(line);
    // A line that does not parse leaves an earlier folder standing, while a parsed value of the
    // wrong form clears it.
    if (!value) continue;
    // Accepts $HOME alone or before a slash: with home /home/u, $HOME/Pictures becomes
    // /home/u/Pictures. $HOMEX falls to the next branch and clears the folder.
    if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
      if (home.empty()) {
        folder.reset();
        continue;
      }
      *value = home + value->substr(5);
    } else if (value->empty() || value->front() != '/') {
      folder.reset();  // neither form the file may use
      continue;
    }
    while (value->size() > 1 && value->back() == '/') value->pop_back();
    folder = std::move(*value);
  }
  // Trailing slashes are cut here as they were from the value, so "$HOME/" still compares equal to
  // the home folder.
  std::string homeFolder = home;
  while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
  if (folder && *folder == homeFolder) return std::nullopt;
  return folder;
}

std::string ProposedPictureFolder(const std::string& configHome, const std::string& home,
                                  const std::function<bool(const std::string&)>& isFolder) {
  if (!configHome.empty()) {
    std::ifstream file(configHome + "/user-dirs.dirs", std::ios::binary);
    std::string text(static_cast<std::size_t>(MAX_USER_DIRS_BYTES), '\0');
    // A file that cannot be opened gives a count of 0 and so an empty text, which names no folder.
    // A longer file is parsed up to the limit.
    file.read(text.data(), MAX_USER_DIRS_BYTES);
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (auto pictures = PicturesFolderOf(text, home); pictures && isFolder(*pictures)) {
      return *pictures;
    }
  }
  if (!home.empty() && home.front() == '/' && isFolder(home)) return home;
  return {};
}

std::string ProposedPictureFolder() {
  const char* home = std::getenv("HOME");
  return ProposedPictureFolder(platform::UserConfigHome(), home ? home : "",
                               [](const std::string& path) { return platform::IsFolder(path); });
}

}  // namespace vqx::ui
