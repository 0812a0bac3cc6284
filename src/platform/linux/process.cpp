#include "platform/process.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace vqx::platform {

std::string ExecutablePath() {
  // realpath resolves the /proc/self/exe link and any symlinks on the way.
  char* resolved = realpath("/proc/self/exe", nullptr);
  if (resolved == nullptr) return {};
  std::string path(resolved);
  free(resolved);
  return path;
}

void EndProcessNow(int code) {
  _exit(code);
}

std::string ExecutableDir() {
  std::string path = ExecutablePath();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  path.resize(slash);
  return path;
}

}  // namespace vqx::platform
