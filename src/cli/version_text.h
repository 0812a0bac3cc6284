#pragma once
// What `vqx-cli --version` prints: the product and its version, and the
// build: the compiler, the liburing it was built with, and whether this
// machine lets it use io_uring at all.

#include <string>

namespace vqx::cli {

struct BuildFacts {
  std::string compiler;  // "GCC 12.2.0"
  std::string liburing;  // "2.3", "" when the build did not know
  bool ioUringAvailable = false;
};

// This build's, with the io_uring check of this machine.
BuildFacts ThisBuild();

std::string VersionText(const BuildFacts& facts);

}  // namespace vqx::cli
