#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/console_signals.h"

namespace vqx::platform {

StopSignals::StopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // A dropped ssh session, Ctrl-\ and the user signals would otherwise end
  // the process halfway and leave the test file on the drive.
  for (int stop : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) sigaddset(&stops, stop);
  sigset_t saved;
  if (pthread_sigmask(SIG_BLOCK, &stops, &saved) != 0) return;
  fd_ = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) pthread_sigmask(SIG_SETMASK, &saved, nullptr);  // keep the default reaction
}

StopSignals::~StopSignals() {
  if (fd_ >= 0) close(fd_);
}

int StopSignals::TakeRequests() {
  if (fd_ < 0) return 0;
  int count = 0;
  signalfd_siginfo info;
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) ++count;
  return count;
}

void IgnoreWriteFaultSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

}  // namespace vqx::platform
