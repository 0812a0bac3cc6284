#include "platform/shell_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;

namespace vqx::platform {
namespace {

constexpr const char* OPENER = "xdg-open";

std::optional<std::string> SearchPath(std::string_view searchPath, const std::string& name) {
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    // An empty entry is the current folder, as for the shell.
    std::string folder(searchPath.substr(start, end - start));
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindOpener() {
  // Looked up once per value of PATH: Help asks again each time it is chosen,
  // and a missing opener then costs nothing.
  static std::mutex mutex;
  static std::optional<std::string> cachedPath;  // the PATH of the last lookup
  static std::optional<std::string> cachedOpener;
  const char* value = std::getenv("PATH");
  const std::string searchPath = value != nullptr ? value : "/usr/local/bin:/usr/bin:/bin";
  std::lock_guard lock(mutex);
  if (cachedPath != searchPath) {
    cachedOpener = SearchPath(searchPath, OPENER);
    cachedPath = searchPath;
  }
  return cachedOpener;
}

bool OpenWithDefaultProgram(const std::string& path, std::function<void(bool opened)> finished) {
  if (path.empty()) return false;
  const std::optional<std::string> opener = FindOpener();
  if (!opener) return false;
  // A relative name that starts with '-' would be read as an option.
  std::string argument = path.front() == '-' ? "./" + path : path;
  std::string program = *opener;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The opener and whatever it starts get no terminal: xdg-open without a
  // browser prints a line for each of the 16 it tries and one more to say it
  // found none, and then this program shows the manual itself. Without
  // standard input, a text browser that xdg-open falls back to fails too,
  // instead of taking over the terminal the window was started from.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool ready = true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ready =
        ready && posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                                  fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0) == 0;
  }
  pid_t pid = 0;
  const bool started =
      ready && posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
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
