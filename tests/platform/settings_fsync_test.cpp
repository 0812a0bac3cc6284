// A settings write whose data never reached the device must not report
// success: the new file would be lost (or empty) after a crash while the
// program believes the choice is saved.
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "seccomp_child.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

using testing::ExitedWith;
using testing::ReadWholeFile;
using testing::RunUnderSeccomp;
using testing::SeccompRule;
using testing::TempDir;
using testing::WriteWholeFile;

TEST(SettingsFsync, AFailedFsyncFailsTheWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir / "vqx.ini";
  const std::string old = "[Setting]\nTheme=old\n";
  ASSERT_TRUE(WriteWholeFile(path, old.data(), old.size()));

  const std::vector<SeccompRule> failFlushes = {
      {SYS_fsync, std::nullopt, SECCOMP_RET_ERRNO | EIO},
      {SYS_fdatasync, std::nullopt, SECCOMP_RET_ERRNO | EIO},
  };
  const int status = RunUnderSeccomp(
      failFlushes, [&] { return WriteIniString(path, "Setting", "Theme", "new") ? 1 : 0; });
  if (ExitedWith(status, testing::kNoSeccomp)) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_TRUE(ExitedWith(status, 0)) << "the write reported success (status " << status << ")";
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"vqx.ini"});
}

}  // namespace
}  // namespace vqx::platform
