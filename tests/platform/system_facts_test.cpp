#include "platform/system_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "temp_dir.h"

namespace vqx::platform {
namespace {

using testing::TempDir;

TEST(SystemFactsTest, ReadsTheNameFromARegularFileOnly) {
  TempDir dir;
  const std::string file = dir / "os-release";
  std::ofstream(file) << "ID=x\nPRETTY_NAME=\"Sample OS 1\"\n";
  EXPECT_EQ(ReadOsPrettyNameFrom(file).value_or("(none)"), "Sample OS 1");

  EXPECT_FALSE(ReadOsPrettyNameFrom(dir / "missing").has_value());
  // A FIFO planted under the name would block a plain read for ever.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadOsPrettyNameFrom(fifo).has_value());
  EXPECT_FALSE(ReadOsPrettyNameFrom(dir.path()).has_value());
}

TEST(SystemFactsTest, OnlyTheHeadOfAHugeFileIsRead) {
  TempDir dir;
  const std::string file = dir / "os-release";
  {
    std::ofstream out(file);
    out << "PRETTY_NAME=\"Early\"\n" << std::string(1 << 20, '#') << "\nPRETTY_NAME=\"Late\"\n";
  }
  EXPECT_EQ(ReadOsPrettyNameFrom(file).value_or("(none)"), "Early");
}

TEST(SystemFactsTest, TheKernelAndTheClockAnswer) {
  const auto kernel = ReadKernelFacts();
  ASSERT_TRUE(kernel.has_value());
  EXPECT_FALSE(kernel->release.empty());
  EXPECT_FALSE(kernel->machine.empty());
  const LocalDateTime now = LocalTimeNow();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

}  // namespace
}  // namespace vqx::platform
