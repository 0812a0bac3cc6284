#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/direct_io.h"

namespace vqx::platform::testing {

class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vqxp.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
  }
  ~TempDir() {
    if (path_.empty()) return;
    chmod(path_.c_str(), 0700);
    nftw(path_.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Names in the folder, without "." and "..".
  std::vector<std::string> List() const;

 private:
  static int RemoveOne(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }
  std::string path_;
};

// Makes folders below `base` until their path is `length` characters long
// (below PATH_MAX, so the folder itself can still be named, but not much
// inside it); returns that path, or "" when a folder could not be made.
inline std::string MakeDeepFolder(const std::string& base, std::size_t length) {
  std::string path = base;
  while (path.size() < length) {
    const std::size_t left = length - path.size() - 1;
    // No name under 20 characters at the end, so a last step always fits.
    const std::size_t step = left > 220 ? 200 : left;
    path += "/" + std::string(step, 'd');
    if (mkdir(path.c_str(), 0700) != 0) return "";
  }
  return path;
}

// Whether files in `folder` take direct transfers of `bytes`, as a run's
// check (TestFolder::CheckDirectIo) finds it.
inline bool TakesDirectIo(const std::string& folder, uint32_t bytes = 4096) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DirectIoFacts facts;
  const bool takes = linux_detail::CheckDirectIo(fd, bytes, facts).ok();
  close(fd);
  return takes;
}

// Writes `bytes` to a new file; false on failure.
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size);
std::string ReadWholeFile(const std::string& path);

}  // namespace vqx::platform::testing
