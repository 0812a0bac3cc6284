/*
 * Reads a file to its end in chunks, as files under /proc do not tell their size beforehand; a
 * read error keeps the text gathered so far.
 */
#include "platform/linux/small_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace vqx::platform::linux_detail {

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[8192];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace vqx::platform::linux_detail
