/*
 * Mounts a pass-through FUSE file system for one test by forking a daemon, and takes it down
 * again. The constructor checks what the machine offers, makes a private folder with source, mount
 * and log, then waits on a pipe until the daemon reports ready. After that, control goes through a
 * hidden file in the mount: Command writes lines to it, and Status, Count and WaitHeld read it
 * back. Unmount has to come before the folders are removed, and the destructor keeps that order.
 */
#include "fault_fs.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef VQX_FAULT_FS_PATH
#define VQX_FAULT_FS_PATH ""
#endif
#ifndef VQX_FAULT_FS_ROOT
#define VQX_FAULT_FS_ROOT "/tmp/vqx-fault-mounts"
#endif

namespace vqx::testing {
namespace {

namespace fs = std::filesystem;

constexpr int MOUNT_TIMEOUT_MS = 10000;
constexpr int DAEMON_END_TIMEOUT_MS = 5000;
constexpr int DAEMON_UNMOUNT_WAIT_MS = 500;

bool OnPath(const char* program) {
  const char* path = getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Reads to end of file instead of trusting the size, since the control file reports a size of 0. A
// file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for the child to end; false when it is still running after timeoutMs.
bool Reap(pid_t pid, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as ended.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

FaultFs::FaultFs() {
  const std::string daemon = VQX_FAULT_FS_PATH;
  if (daemon.empty()) {
    unavailable_ = true;
    problem_ = "the fault file system was not built (libfuse3-dev is missing)";
    return;
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    unavailable_ = true;
    problem_ = std::string("/dev/fuse cannot be opened (") + strerror(errno) +
               "): no FUSE file system can be mounted here";
    return;
  }
  if (!OnPath("fusermount3")) {
    unavailable_ = true;
    problem_ = "fusermount3 is missing (Debian package fuse3)";
    return;
  }
  std::error_code error;
  fs::create_directories(VQX_FAULT_FS_ROOT, error);
  std::string pattern = std::string(VQX_FAULT_FS_ROOT) + "/fs-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    // From here on a failure leaves unavailable_ false, so VQX_REQUIRE_FAULT_FS fails the test
    // instead of skipping it.
    problem_ = "no folder for the fault file system in " + std::string(VQX_FAULT_FS_ROOT);
    return;
  }
  // mkdtemp has replaced the X's in place. root_ stays empty until the folder exists, which tells
  // the destructor whether there is anything to remove.
  root_ = pattern;
  source_ = root_ + "/source";
  mount_ = root_ + "/mount";
  const std::string log = root_ + "/daemon.log";
  if (mkdir(source_.c_str(), 0755) != 0 || mkdir(mount_.c_str(), 0755) != 0) {
    problem_ = "cannot create the folders in " + root_;
    return;
  }

  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    problem_ = "no pipe";
    return;
  }
  const pid_t parent = getpid();
  daemon_ = fork();
  if (daemon_ == 0) {
    // Ends the file system (and so unmounts it) when the test process dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, and then no signal would ever come; a
    // changed parent pid reveals that.
    if (getppid() != parent) _exit(1);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    dup2(ready[1], 3);  // without O_CLOEXEC
    const std::string fd = "3";
    execl(daemon.c_str(), daemon.c_str(), source_.c_str(), mount_.c_str(), "--ready-fd", fd.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a daemon that dies early causes end of file, so the wait
  // below ends at once instead of after the full 10 seconds.
  close(ready[1]);
  if (daemon_ < 0) {
    close(ready[0]);
    problem_ = "cannot start " + daemon;
    return;
  }
  pollfd wait{ready[0], POLLIN, 0};
  char byte = 0;
  // A hang-up also wakes poll, but read then returns 0; only a real byte counts as mounted.
  const bool signalled = poll(&wait, 1, MOUNT_TIMEOUT_MS) == 1 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (signalled) {
    mounted_ = true;
    return;
  }
  kill(daemon_, SIGTERM);
  // Once the daemon has ended, its log holds all it had to say.
  Reap(daemon_, DAEMON_END_TIMEOUT_MS);
  daemon_ = -1;
  const std::string said = ReadText(log);
  problem_ = "the fault file system could not be mounted on " + mount_ + ": " + said;
  // A machine that lets nobody mount (an unprivileged container) cannot run these tests.
  if (said.find("ermission denied") != std::string::npos ||
      said.find("Operation not permitted") != std::string::npos) {
    unavailable_ = true;
  }
}

FaultFs::~FaultFs() {
  Unmount();
  if (root_.empty()) return;
  std::error_code ignored;
  rmdir(
      mount_.c_str());  // never remove_all: should it still be mounted, that would reach the source
  fs::remove_all(source_, ignored);
  fs::remove(root_ + "/daemon.log", ignored);
  // Succeeds only on an empty folder, so a mount point that could not be removed keeps root_ in
  // place too.
  rmdir(root_.c_str());
}

bool FaultFs::Command(const std::string& line) {
  if (!mounted_) return false;
  const int fd = open((mount_ + "/.vqx-fault").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  // The line goes out in one write, and the daemon answers a command it does not understand with
  // an error on that write.
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

std::string FaultFs::Status() const {
  if (!mounted_) return {};
  return ReadText(mount_ + "/.vqx-fault");
}

// With a report of "held 1", "read 4", Count("read") skips the first pair and returns 4. An
// unknown name or an unmounted file system gives 0.
uint64_t FaultFs::Count(const std::string& name) const {
  std::istringstream lines(Status());
  std::string key;
  uint64_t value = 0;
  while (lines >> key >> value) {
    if (key == name) return value;
  }
  return 0;
}

bool FaultFs::WaitHeld(unsigned count, int timeoutMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The count is checked before the clock, so a timeout of 0 still looks once.
  while (Count("held") < count) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// May be called repeatedly: mounted_ and daemon_ are cleared as each part is done. A stubborn
// daemon can take 500 + 5000 + 5000 ms.
void FaultFs::Unmount() {
  if (mounted_) {
    // Must precede clearing mounted_, because Command refuses to run without it.
    Command("reset");  // lets held operations go, so nothing waits on the daemon
    if (geteuid() == 0) {
      umount2(mount_.c_str(), MNT_DETACH);
    } else {
      const pid_t child = fork();
      if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        execlp("fusermount3", "fusermount3", "-u", "-z", mount_.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
      }
      if (child > 0) Reap(child, DAEMON_END_TIMEOUT_MS);
    }
    mounted_ = false;
  }
  // The test also keeps kill away from -1, which would signal every process the user may signal.
  if (daemon_ > 0) {
    // The daemon ends once the kernel lets go of the mount; a process that
    // still holds a file there (or a request the kernel has not given up on)
    // keeps it, so it is told to end after a moment.
    if (!Reap(daemon_, DAEMON_UNMOUNT_WAIT_MS)) {
      kill(daemon_, SIGTERM);
      if (!Reap(daemon_, DAEMON_END_TIMEOUT_MS)) {
        kill(daemon_, SIGKILL);
        Reap(daemon_, DAEMON_END_TIMEOUT_MS);
      }
    }
    daemon_ = -1;
  }
}

}  // namespace vqx::testing
