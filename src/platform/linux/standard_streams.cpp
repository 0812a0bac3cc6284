#include "platform/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace vqx::platform {
namespace {

// Bit `fd` set: it was closed. Written once at the start, before any thread.
unsigned closedAtStart = 0;

}  // namespace

Status OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Without O_CLOEXEC: a child started later inherits it as its own stream,
    // as it would have inherited the closed one's replacement.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return Status::FromErrno(errno);
    // The lowest free number, so `fd` itself while those below it are open.
    if (opened != fd) {
      const bool moved = dup2(opened, fd) == fd;
      const int error = errno;
      close(opened);
      if (!moved) return Status::FromErrno(error);
    }
    closedAtStart |= 1u << fd;
  }
  return Status();
}

bool StandardStreamWasClosed(int fd) {
  return fd >= 0 && fd <= 2 && (closedAtStart & (1u << fd)) != 0;
}

}  // namespace vqx::platform
