#pragma once
// Runs a program with its standard output and error captured, optionally
// sending signals once its standard error shows a given text.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vqx::cli::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally (killed by a signal)
  int termSignal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
};

struct ProcessOptions {
  // Added to this process's environment, replacing its variables of the same
  // names; XDG_DATA_HOME is DataHomeOfTests() unless given here.
  std::vector<std::pair<std::string, std::string>> env;
  std::string signalWhenErrShows;                        // empty: send nothing
  std::vector<int> signals;                              // sent one after another, 20 ms apart
  std::function<void()> beforeSignals;  // runs once the text shows, before the signals go
  int timeoutMs = 20000;                                 // then the process is killed
  std::string cwd;                                       // empty: this process's current folder
  std::string stdoutPath;        // non-empty: standard output goes to this file (e.g. /dev/full)
  bool closeOutAtStart = false;  // the reader of standard output is gone from the start
  // Non-empty: the reader of standard error goes away once it shows this text
  // (`2>&1 | head -1`); later writes to it fail with EPIPE.
  std::string closeErrWhenShows;
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes for the program (`ulimit -f`), -1 none
  std::vector<int> closedStreams;  // of 0, 1, 2: closed when it starts (`<&- >&-`)
};

// The data folder ($XDG_DATA_HOME) every program started here gets unless the
// test gives its own: a folder of this test process, removed at its end.
const std::string& DataHomeOfTests();

ProcessResult RunProcess(const std::string& path, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

}  // namespace vqx::cli::testing
