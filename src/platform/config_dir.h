#pragma once
// Where a program that may not write beside its executable keeps its settings.

#include <string>

#include "platform/file_status.h"

namespace vqx::platform {

// True when the current user may create and replace files in `dir`.
bool IsWritableDir(const std::string& dir);
// The same with the reason it may not (EACCES, EROFS, ENOENT, ENOTDIR).
Status CheckWritableDir(const std::string& dir);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; empty when neither is known.
std::string UserConfigHome();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is known.
std::string UserDataHome();

// Creates `dir` and its missing parents (mode 0700 for the new ones). True when
// the folder exists afterwards.
bool MakeDirectories(const std::string& dir);

}  // namespace vqx::platform
