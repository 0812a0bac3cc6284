/*
 * Lists a folder and tells files from folders, judging symbolic links by what they lead to.
 * ListFolder returns names in byte order, and a folder that cannot be opened gives the same empty
 * list as an empty one.
 */
#include "platform/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace vqx::platform {
namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed opendir never reaches
// closedir.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return entries;
  const int dirFd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDirectory = entry->d_type == DT_DIR;
    // File systems that leave d_type unknown, and symlinks, need a look at
    // what the name leads to.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st {};
      // Looking up the name relative to the open folder keeps the answer right even if the folder
      // is renamed meanwhile. A dangling link fails here and is listed as no directory.
      isDirectory = fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({name, isDirectory});
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool IsReadableFile(const std::string& path) {
  // Opening the file is the test of read permission. O_NONBLOCK keeps the open from waiting for a
  // writer when the path is a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // fstat examines the file that was opened, even if the path has since come to name another.
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace vqx::platform
