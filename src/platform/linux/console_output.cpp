#include "platform/console_output.h"

#include <errno.h>
#include <unistd.h>

namespace vqx::platform {

Status WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FromErrno(errno);
    if (n == 0) return Status::FromErrno(EIO);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status();
}

}  // namespace vqx::platform
