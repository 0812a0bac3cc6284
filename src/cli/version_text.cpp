#include "cli/version_text.h"

#include "platform/uring_support.h"
#include "sysinfo/product.h"

namespace vqx::cli {

BuildFacts ThisBuild() {
  BuildFacts facts;
#if defined(__clang__)
  facts.compiler = "Clang " __clang_version__;
#elif defined(__GNUC__)
  facts.compiler = "GCC " __VERSION__;
#else
  facts.compiler = "an unknown compiler";
#endif
  // clang's version text ends in a space.
  while (!facts.compiler.empty() && facts.compiler.back() == ' ') facts.compiler.pop_back();
  facts.liburing = platform::LiburingVersion();
  facts.ioUringAvailable = platform::IoUringAvailable();
  return facts;
}

std::string VersionText(const BuildFacts& facts) {
  std::string text = std::string("vqx-cli (") + sysinfo::PRODUCT_NAME + ") " +
                     sysinfo::PRODUCT_VERSION + "\n";
  text += "Built with " + facts.compiler + ", liburing " +
          (facts.liburing.empty() ? std::string("of unknown version") : facts.liburing) + "\n";
  text += facts.ioUringAvailable
              ? "io_uring: available on this machine\n"
              : "io_uring: not available on this machine (the queued test uses a thread pool)\n";
  return text;
}

}  // namespace vqx::cli
