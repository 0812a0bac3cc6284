// vqx-cli: the headless front end of the benchmark.
#include <string>
#include <vector>

#include "cli/headless_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return vqx::cli::RunCommandLine(args);
}
