/*
 * Helpers for tests that list a folder and write or read whole files through plain descriptors.
 */
#include "temp_dir.h"

#include <dirent.h>

#include <cstring>

namespace vqx::platform::testing {

// Names come in readdir's order, unsorted. A folder that can't be opened gives the same empty list
// as an empty one.
std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  DIR* dir = opendir(path_.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  return names;
}

bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* at = static_cast<const char*>(bytes);
  // write may take fewer bytes than asked, so the loop advances by n until none are left; with
  // size 0 the file is just created or emptied.
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n <= 0) {
      close(fd);
      return false;
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return close(fd) == 0;
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

}  // namespace vqx::platform::testing
