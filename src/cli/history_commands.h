#pragma once
// vqx-cli's commands of the run history: --history, --compare and --forget,
// on the history file at a given path.

#include <string>

#include "cli/cli_options.h"

namespace vqx::cli {

struct CommandOutput {
  int exitCode = EXIT_OK;
  std::string out;  // for standard output
  std::string err;  // for standard error, each line without the program's name
};

// The command of `options.history` (not None) on the file at `path`. A
// missing file is an empty history: nothing listed, every id unknown, and it
// is not created. An unknown id, or first digits of more than one, is exit 2.
CommandOutput RunHistoryCommand(const CliOptions& options, const std::string& path);

// The same on the shared server of `options.store`; --sync sends it the runs
// waiting in the history file at `path`. Every message shows the connection
// without its password.
CommandOutput RunServerHistoryCommand(const CliOptions& options, const std::string& path);

}  // namespace vqx::cli
