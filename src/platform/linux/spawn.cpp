#include "platform/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace vqx::platform {

bool SpawnDetached(const std::string& executable) {
  if (executable.empty()) return false;
  std::string arg0 = executable;
  char* argv[] = {arg0.data(), nullptr};
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  // The new instance starts with no signal blocked, whatever this thread blocks.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // No shell: the path is executed as it stands. This process ends right after
  // and never waits; the new one is then adopted by the system.
  const int rc = posix_spawn(&pid, executable.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

}  // namespace vqx::platform
