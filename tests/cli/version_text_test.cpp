#include "cli/version_text.h"

#include <gtest/gtest.h>

namespace vqx::cli {
namespace {

TEST(VersionText, NamesProductBuildAndWhatThisMachineAllows) {
  EXPECT_EQ(VersionText({"GCC 12.2.0", "2.3", true}),
            "vqx-cli (VeskQuarrimX) 3.0\n"
            "Built with GCC 12.2.0, liburing 2.3\n"
            "io_uring: available on this machine\n");
  EXPECT_EQ(VersionText({"Clang 14.0.6", "", false}),
            "vqx-cli (VeskQuarrimX) 3.0\n"
            "Built with Clang 14.0.6, liburing of unknown version\n"
            "io_uring: not available on this machine (the queued test uses a thread pool)\n");
}

TEST(VersionText, ThisBuildKnowsItsCompilerAndLiburing) {
  const BuildFacts facts = ThisBuild();
  EXPECT_TRUE(facts.compiler.rfind("GCC ", 0) == 0 || facts.compiler.rfind("Clang ", 0) == 0)
      << facts.compiler;
  EXPECT_NE(facts.compiler.back(), ' ');
  EXPECT_FALSE(facts.liburing.empty());  // pkg-config's, passed by the build
}

}  // namespace
}  // namespace vqx::cli
