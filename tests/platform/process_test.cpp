/*
 * Checks that the running program's path is absolute, already resolved and equal to its folder
 * plus the file name, so the binary must be called platform_tests.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

namespace vqx::platform {
namespace {

TEST(Process, ExecutablePathIsThisTestBinary) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
  const std::string dir = ExecutableDir();
  EXPECT_EQ(path, dir + "/platform_tests");
  // Already resolved: realpath of it is itself.
  char* again = realpath(path.c_str(), nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(path, again);
  // realpath allocated this buffer because its second argument was null.
  free(again);
}

}  // namespace
}  // namespace vqx::platform
