#include "platform/whole_file.h"

#include <errno.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/linux/atomic_file.h"

namespace vqx::platform {
namespace {

// The process's umask without changing it (umask(2) can only be read by
// setting it, which would race with the other threads' file creations).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
      } catch (...) {
        break;
      }
    }
  }
  return 022;
}

}  // namespace

Status SaveWholeFile(const std::string& path, std::string_view bytes) {
  errno = 0;
  if (linux_detail::ReplaceFileContents(path, bytes, 0666 & ~CurrentUmask())) return {};
  // The writer removes its temporary file with calls that keep errno on
  // success, so errno is still the failed call's.
  return Status::FromErrno(errno != 0 ? errno : EIO);
}

}  // namespace vqx::platform
