#include "platform/shell_open.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace vqx::platform {

bool OpenWithDefaultProgram(const std::string& path, std::function<void(bool opened)> finished) {
  if (path.empty()) return false;
  // A relative name that starts with '-' would be read as an option.
  std::string argument = path.front() == '-' ? "./" + path : path;
  char program[] = "xdg-open";
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // Reaped on a thread of its own so that no zombie stays behind and the
  // caller (the window's thread) never waits.
  std::thread([pid, finished = std::move(finished)] {
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (finished) finished(reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }).detach();
  return true;
}

}  // namespace vqx::platform
