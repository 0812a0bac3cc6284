/*
 * Works out the user's configuration and data folders from the environment, and checks or creates
 * folders on disk. The two lookups only build a path, or an empty string when no variable helps,
 * so the folder they name may not exist until MakeDirectories has run.
 */
#include "platform/config_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vqx::platform {

bool IsWritableDir(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // The effective ids decide, as they do for the writes that follow.
  return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Makes the same tests as IsWritableDir but keeps the reason for a refusal. Both ask for write and
// search permission, since creating a file in a folder needs the two together.
Status CheckWritableDir(const std::string& dir) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) return Status::FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) return Status::FromErrno(ENOTDIR);
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return Status::FromErrno(errno);
  return {};
}

std::string UserConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative value is ignored, as its meaning would change with the working directory.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

std::string UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

// Creates missing parents first: with only "/a" present, "/a/b/c" makes "/a/b" and then "/a/b/c".
// Folders made before a failure stay.
bool MakeDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat info {};
  if (stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const auto slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) {
    return false;
  }
  if (mkdir(dir.c_str(), 0700) == 0) return true;
  // Another process may create the folder between stat and mkdir; that counts as success as long
  // as it is a directory.
  return errno == EEXIST && stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace vqx::platform
