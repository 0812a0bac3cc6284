/*
 * Decides between two folder layouts by asking whether certain folders exist. RunsInstalled makes
 * the decision, and both Find functions follow it, so resources and manuals come from the same
 * layout. The folder test is passed in, which keeps the logic free of the file system; the System
 * functions supply the real test and this process's folder.
 */
#include "sysinfo/resource_paths.h"

#include "platform/dir_listing.h"
#include "platform/process.h"

namespace vqx::sysinfo {
namespace {

// "" stands for the root, so that every folder below is "<dir>/<name>".
std::string WithoutTrailingSlash(std::string dir) {
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string Beside(const std::string& exeDir) {
  return WithoutTrailingSlash(exeDir) + "/" + RESOURCE_FOLDER_NAME;
}

// The executable's folder is symlink-free, so its parent is found by name;
// the root is its own parent.
std::string InstalledDataFolder(const std::string& exeDir) {
  // /usr/bin is cut at its last slash to /usr and gives /usr/share/veskquarrim. Both /bin and the
  // root leave an empty prefix and give /share/veskquarrim.
  const std::string dir = WithoutTrailingSlash(exeDir);
  const auto slash = dir.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : dir.substr(0, slash);
  return prefix + "/" + INSTALLED_DATA_FOLDER;
}

const FolderTest& SystemFolderTest() {
  static const FolderTest test = [](const std::string& path) { return platform::IsFolder(path); };
  return test;
}

}  // namespace

// The folder beside the executable is tested first and wins when both exist. With neither present
// the answer is false, which sends the callers to the executable's own folder.
bool RunsInstalled(const std::string& exeDir, const FolderTest& isFolder) {
  if (isFolder(Beside(exeDir))) return false;
  return isFolder(InstalledDataFolder(exeDir) + "/" + RESOURCE_FOLDER_NAME);
}

std::string FindResourceFolder(const std::string& exeDir, const FolderTest& isFolder) {
  if (RunsInstalled(exeDir, isFolder)) {
    return InstalledDataFolder(exeDir) + "/" + RESOURCE_FOLDER_NAME;
  }
  return Beside(exeDir);
}

std::string FindManualFolder(const std::string& exeDir, const FolderTest& isFolder) {
  if (RunsInstalled(exeDir, isFolder)) {
    return InstalledDataFolder(exeDir) + "/" + INSTALLED_MANUAL_FOLDER + "/";
  }
  return WithoutTrailingSlash(exeDir) + "/";
}

std::string SystemResourceFolder() {
  return FindResourceFolder(platform::ExecutableDir(), SystemFolderTest());
}

std::string SystemManualFolder() {
  return FindManualFolder(platform::ExecutableDir(), SystemFolderTest());
}

bool SystemRunsInstalled() {
  return RunsInstalled(platform::ExecutableDir(), SystemFolderTest());
}

}  // namespace vqx::sysinfo
