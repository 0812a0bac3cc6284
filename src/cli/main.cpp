// vqx-cli: the headless front end of the benchmark.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/headless_run.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  // First of all: nothing of ours may take the number of a closed stream.
  if (const vqx::platform::Status open = vqx::platform::OpenClosedStandardStreams(); !open) {
    std::fprintf(stderr, "vqx-cli: a closed standard stream could not be put on /dev/null\n"
                         "vqx-cli: %s: /dev/null\n", open.error().message().c_str());
    return 1;
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return vqx::cli::RunCommandLine(args);
}
