#include "platform/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vqx::platform {
namespace {

std::string Target(int fd) {
  char link[64];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  return n < 0 ? std::string() : std::string(link, static_cast<std::size_t>(n));
}

// In a child, with `closed` of 0 to 2 closed: after the call each of them is
// /dev/null, the open ones are as they were, what is opened next gets 3 or
// more, and the closed ones are known. The exit code is the first check that
// failed (0: none).
int ChildCheck(const std::vector<int>& closed) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string before[3] = {Target(0), Target(1), Target(2)};
    for (const int fd : closed) close(fd);
    if (!OpenClosedStandardStreams()) _exit(1);
    for (int fd = 0; fd <= 2; ++fd) {
      bool wasClosed = false;
      for (const int c : closed) wasClosed = wasClosed || c == fd;
      if (Target(fd) != (wasClosed ? "/dev/null" : before[fd])) _exit(2);
      if (StandardStreamWasClosed(fd) != wasClosed) _exit(3);
    }
    // What the event queue of a run opens.
    const int next = eventfd(0, EFD_CLOEXEC);
    if (next < 3) _exit(4);
    // Standard output on /dev/null takes writes; standard input ends at once.
    if (write(1, "x", 1) != 1) _exit(5);
    char c = 0;
    if (StandardStreamWasClosed(0) && read(0, &c, 1) != 0) _exit(6);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullBeforeAnythingTakesTheirNumbers) {
  const std::vector<int> cases[] = {{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    EXPECT_EQ(ChildCheck(closed), 0) << ::testing::PrintToString(closed);
  }
  EXPECT_FALSE(StandardStreamWasClosed(3));
  EXPECT_FALSE(StandardStreamWasClosed(-1));
}

}  // namespace
}  // namespace vqx::platform
