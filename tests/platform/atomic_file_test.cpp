// A replacement whose temporary file could not be closed has not been written:
// on NFS and FUSE a close is where a late write error shows (EIO, EDQUOT),
// and renaming that file over the old one would lose the old settings.
#include "platform/linux/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "seccomp_child.h"
#include "temp_dir.h"

namespace vqx::platform::linux_detail {
namespace {

using testing::ExitedWith;
using testing::ReadWholeFile;
using testing::RunUnderSeccomp;
using testing::SeccompRule;
using testing::TempDir;
using testing::WriteWholeFile;

TEST(AtomicFile, AFailedCloseOfTheTemporaryFailsTheReplacementAndKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "vqx.ini";
  const std::string old = "[Setting]\nTheme=old\n";
  ASSERT_TRUE(WriteWholeFile(path, old.data(), old.size()));

  // The temporary file gets the lowest free descriptor, the same in the child.
  const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(next, 0);
  close(next);
  const std::vector<SeccompRule> failItsClose = {
      {SYS_close, SeccompRule::Argument{0, static_cast<uint32_t>(next)},
       SECCOMP_RET_ERRNO | EIO},
  };
  const int status = RunUnderSeccomp(failItsClose, [&] {
    return ReplaceFileContents(path, "[Setting]\nTheme=new\n", 0644) ? 1 : 0;
  });
  if (ExitedWith(status, testing::kNoSeccomp)) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_TRUE(ExitedWith(status, 0)) << "the replacement reported success (status " << status
                                     << ")";
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"vqx.ini"});
}

}  // namespace
}  // namespace vqx::platform::linux_detail
