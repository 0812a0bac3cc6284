/*
 * Checks the search for the system's display name through an ordered list of files, and that the
 * kernel and clock queries give plausible answers. The file tests write their candidates into a
 * temporary folder, so those results don't depend on the host's own files.
 */
#include "platform/system_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "temp_dir.h"

namespace vqx::platform {
namespace {

using testing::TempDir;

class OsReleaseFilesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the path is handed out.
    std::ofstream(path) << text;
    return path;
  }
  TempDir dir;
};

TEST_F(OsReleaseFilesTest, TheFirstFileThatNamesTheSystemWins) {
  const std::string etc = Write("etc", "ID=x\nPRETTY_NAME=\"Sample OS 1\"\n");
  const std::string lib = Write("lib", "PRETTY_NAME=Other\n");
  const std::string bare = Write("bare", "NAME=Bare\nID=bare\n");
  const std::string missing = dir / "missing";
  // A file that is missing, or has no PRETTY_NAME as with bare, gives way to the next; when the
  // list runs out the result is empty, shown here as "(none)".
  const struct {
    std::vector<std::string> paths;
    const char* name;
  } cases[] = {
      {{etc, lib}, "Sample OS 1"},
      {{missing, lib}, "Other"},
      {{bare, lib}, "Other"},
      {{missing, bare}, "(none)"},
      {{}, "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadOsPrettyNameFrom(c.paths).value_or("(none)"), c.name);
  }
}

TEST_F(OsReleaseFilesTest, OnlyRegularFilesAreRead) {
  // A FIFO planted under the name would block a plain read for ever.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string lib = Write("lib", "PRETTY_NAME=Other\n");
  EXPECT_EQ(ReadOsPrettyNameFrom({fifo, lib}).value_or("(none)"), "Other");
  EXPECT_FALSE(ReadOsPrettyNameFrom({dir.path()}).has_value());
}

TEST_F(OsReleaseFilesTest, OnlyTheHeadOfAHugeFileIsRead) {
  // The filler of 1 << 20 = 1048576 bytes puts the second name more than a megabyte into the file.
  const std::string file =
      Write("huge", "PRETTY_NAME=\"Early\"\n" + std::string(1 << 20, '#') + "\nPRETTY_NAME=Late\n");
  EXPECT_EQ(ReadOsPrettyNameFrom({file}).value_or("(none)"), "Early");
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
