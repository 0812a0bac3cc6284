/*
 * Collects facts about the running system: kernel, distribution name, time and host name. Each
 * function asks the system afresh and keeps no state between calls. A failure comes back as
 * nullopt, or from the two time functions as an empty-initialised value.
 */
#include "platform/system_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_release.h"

namespace vqx::platform {
namespace {

constexpr std::size_t MAX_OS_RELEASE_BYTES = 64 * 1024;

// The first bytes of a regular file; a FIFO or device planted under the name
// would otherwise block or never end.
std::optional<std::string> ReadHead(const std::string& path, std::size_t limit) {
  // O_NONBLOCK lets the open of a FIFO return without a writer, and O_NOCTTY keeps a terminal from
  // becoming the controlling one; fstat then turns both away before any read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string text(limit, '\0');
  std::size_t filled = 0;
  while (filled < limit) {
    const ssize_t got = read(fd, text.data() + filled, limit - filled);
    if (got < 0 && errno == EINTR) continue;
    // A read error ends the loop like the end of the file, and the bytes read before it are
    // returned.
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  close(fd);
  text.resize(filled);
  return text;
}

}  // namespace

std::optional<KernelFacts> ReadKernelFacts() {
  struct utsname names {};
  if (uname(&names) != 0) return std::nullopt;
  return KernelFacts{names.release, names.machine};
}

std::optional<std::string> ReadOsPrettyNameFrom(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (const auto text = ReadHead(path, MAX_OS_RELEASE_BYTES)) {
      // A file without a usable name does not end the search; the next path is tried.
      if (auto name = OsReleasePrettyName(*text)) return name;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadOsPrettyName() {
  return ReadOsPrettyNameFrom({"/etc/os-release", "/usr/lib/os-release"});
}

LocalDateTime LocalTimeNow() {
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return {};
  // struct tm counts years from 1900 and months from 0, so 100 and 0 become year 2000, month 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

LocalDateTime UtcTimeNow() {
  const time_t now = time(nullptr);
  struct tm utc {};
  if (gmtime_r(&now, &utc) == nullptr) return {};
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

std::optional<std::string> ReadHostName() {
  // HOST_NAME_MAX is 64 on Linux; a longer buffer keeps a cut name terminated.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return std::string(name);
}

}  // namespace vqx::platform
