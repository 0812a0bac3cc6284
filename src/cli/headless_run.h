#pragma once
// vqx-cli as a whole: arguments in, figures on standard output, progress and
// failures on standard error, the exit status out.

#include <string>
#include <vector>

namespace vqx::cli {

// `args` are the arguments after the program name. Call from the process's
// main thread before any other thread exists (stop signals are set up here).
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace vqx::cli
