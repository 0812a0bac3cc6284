#pragma once
// Where File > Save Image proposes to put the picture of the result, and
// under which name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_facts.h"

namespace vqx::ui {

// "VeskQuarrimX-YYYYMMDD-HHMMSS.png" of the local time.
std::string PictureFileName(const platform::LocalDateTime& time);

// The pictures folder that the text of a user-dirs.dirs file names
// (XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path, the last line
// wins), $HOME expanded; nullopt when it names none, or only the home folder
// (how the file says that a user has no such folder).
std::optional<std::string> PicturesFolderOf(std::string_view userDirs, const std::string& home);

// The folder to propose: the user's pictures folder when it exists, else the
// home folder, else empty (the chooser's own choice). `isFolder` tells
// whether a path is a folder.
std::string ProposedPictureFolder(const std::string& configHome, const std::string& home,
                                  const std::function<bool(const std::string&)>& isFolder);
// The same for this user: $XDG_CONFIG_HOME/user-dirs.dirs and $HOME.
std::string ProposedPictureFolder();

}  // namespace vqx::ui
