#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vqx::cli::testing {
namespace {

// Every run a test starts stores its result in a history: one folder of this
// test process, removed when it ends, stands for the user's data folder, so
// no test writes into the real ~/.local/share.
class TestDataHome {
 public:
  TestDataHome() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vqx-data.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TestDataHome() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& DataHomeOfTests() {
  static const TestDataHome home;
  return home.Path();
}

ProcessResult RunProcess(const std::string& path, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  ProcessResult result;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;

  // The options' variables replace this process's of the same name.
  std::vector<std::pair<std::string, std::string>> env = options.env;
  env.emplace_back("XDG_DATA_HOME", DataHomeOfTests());
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& given : env) replaced = replaced || given.first == name;
    if (!replaced) envStrings.push_back(entry);
  }
  for (std::size_t i = 0; i < env.size(); ++i) {
    bool later = false;  // the first given of a name wins: the test's own over the default
    for (std::size_t j = 0; j < i; ++j) later = later || env[j].first == env[i].first;
    if (!later) envStrings.push_back(env[i].first + "=" + env[i].second);
  }
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{path};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    if (!options.stdoutPath.empty()) {
      const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CLOEXEC);
      if (out < 0 || dup2(out, 1) < 0) _exit(126);
    }
    dup2(errPipe[1], 2);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                   static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const int fd : options.closedStreams) close(fd);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);

  bool outOpen = true;
  bool errOpen = true;
  bool outClosed = false;  // by us, before the end
  bool errClosed = false;
  if (options.closeOutAtStart) {
    close(outPipe[0]);
    outOpen = false;
    outClosed = true;
  }
  const auto start = std::chrono::steady_clock::now();
  bool signalled = options.signalWhenErrShows.empty();
  while (outOpen || errOpen) {
    pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                     {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
    if (elapsed >= options.timeoutMs) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    poll(fds, 2, options.timeoutMs - elapsed);
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (errOpen && !options.closeErrWhenShows.empty() &&
        result.err.find(options.closeErrWhenShows) != std::string::npos) {
      close(errPipe[0]);
      errOpen = false;
      errClosed = true;
    }
    if (!signalled && result.err.find(options.signalWhenErrShows) != std::string::npos) {
      signalled = true;
      if (options.beforeSignals) options.beforeSignals();
      for (std::size_t k = 0; k < options.signals.size(); ++k) {
        if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, options.signals[k]);
      }
    }
  }
  if (!outClosed) close(outPipe[0]);
  if (!errClosed) close(errPipe[0]);
  int status = 0;
  // With both streams closed early, the end of the program is waited for here.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= std::chrono::milliseconds(options.timeoutMs)) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
  return result;
}

}  // namespace vqx::cli::testing
