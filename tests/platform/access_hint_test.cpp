// The access hint of a benchmark file reaches the kernel as the matching
// posix_fadvise advice: read-ahead for the sequential test, none for the
// random ones. Nothing in a test's result shows a swapped hint, so a child
// process under a seccomp filter watches the advice itself.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/file_service.h"
#include "seccomp_child.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

using testing::ExitedWith;
using testing::RunUnderSeccomp;
using testing::SeccompRule;
using testing::TempDir;

// The one call into the file service's interface: opens a new benchmark file.
bool OpenWithHint(const std::string& location, const std::string& name, AccessHint hint) {
  auto folder = SystemFileService().CreateTestFolder(location, name, std::nullopt);
  return folder && folder->CreateFile("test.bin", hint);
}

// Runs the open in a child that is killed when fadvise gets the advice
// `killedOn` (or, with `differs`, any other advice).
int OpenWatched(const std::string& location, const std::string& name, AccessHint hint, int advice,
                bool differs) {
  const SeccompRule rule{SYS_fadvise64,
                         SeccompRule::Argument{3, static_cast<uint32_t>(advice), differs},
                         SECCOMP_RET_KILL_PROCESS};
  return RunUnderSeccomp({rule}, [&] { return OpenWithHint(location, name, hint) ? 0 : 1; });
}

TEST(AccessHint, EachHintReachesTheKernelAsItsOwnAdvice) {
  const struct {
    AccessHint hint;
    int advice;
    const char* name;
  } cases[] = {
      {AccessHint::Sequential, POSIX_FADV_SEQUENTIAL, "sequential"},
      {AccessHint::Random, POSIX_FADV_RANDOM, "random"},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    // Any other advice kills the child; the open still succeeds.
    const int other = OpenWatched(dir.path(), std::to_string(n++), c.hint, c.advice, true);
    if (ExitedWith(other, testing::kNoSeccomp)) GTEST_SKIP() << "no seccomp filters here";
    EXPECT_TRUE(ExitedWith(other, 0))
        << c.name << ": another advice was given (status " << other << ")";
    // And the advice is given at all: the child dies of it.
    const int given = OpenWatched(dir.path(), std::to_string(n++), c.hint, c.advice, false);
    EXPECT_TRUE(WIFSIGNALED(given) && WTERMSIG(given) == SIGSYS)
        << c.name << ": the advice never reached the kernel (status " << given << ")";
  }
}

}  // namespace
}  // namespace vqx::platform
