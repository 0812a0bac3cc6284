#pragma once
// What a terminal program needs of its console: the stop requests of Ctrl-C
// (SIGINT), SIGTERM and the other signals that would end it halfway (SIGHUP
// of a dropped session, SIGQUIT, SIGUSR1/2) as a readable descriptor, and
// whether a stream is a terminal.

namespace vqx::platform {

class StopSignals {
 public:
  // Blocks SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and SIGUSR2 in the
  // calling thread and receives them through a descriptor instead. Create it
  // before starting any thread, so that every later thread inherits the
  // blocked mask and no handler ever runs.
  StopSignals();
  // Closes the descriptor. The signals stay blocked: a request that arrives
  // late is dropped rather than ending the process halfway through its exit.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // Readable while a stop request is pending.
  int Fd() const { return fd_; }
  // Consumes the pending requests and returns how many there were.
  int TakeRequests();

 private:
  int fd_ = -1;
};

// 0 standard input, 1 standard output, 2 standard error.
bool IsTerminal(int fd);

// Ignores SIGPIPE and SIGXFSZ for the whole process: a write to a closed pipe
// (`vqx-cli ... | head -1`) then fails with EPIPE and a write past the file
// size limit (`ulimit -f`) with EFBIG, each a failure of that one write
// instead of the end of the process with its test file left behind.
void IgnoreWriteFaultSignals();

}  // namespace vqx::platform
