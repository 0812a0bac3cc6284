// When io_uring is refused (a container's seccomp profile, a kernel with it
// switched off), queued I/O falls back to the thread pool by itself.

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_service.h"
#include "platform/linux/async_backends.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

// Makes `call` fail with `error` in this process: io_uring_setup with EPERM
// as Docker's default profile does, or io_uring_enter alone, as a policy that
// lets the set-up through but not the calls.
bool RefuseIoUring(unsigned call, int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

void Done(const Status& result, uint32_t bytes, AsyncRequest* request) {
  *static_cast<int*>(request->user) = result && bytes == 4 ? 1 : -1;
}

// Exit codes of the child: 0 as expected, else the step that went wrong.
int ChildOpens(const std::string& path, const char* choice, unsigned call, int error) {
  if (!RefuseIoUring(call, error)) return 10;
  setenv("VQX_ASYNC", choice, 1);
  std::unique_ptr<AsyncFile> file = SystemFileService().OpenAsync(path);
  if (std::string(choice) == "uring") return file == nullptr ? 0 : 11;
  if (file == nullptr) return 12;
  if (std::string(linux_detail::AsyncBackendName(*file)) != "threads") return 13;
  char buffer[16] = {};
  int outcome = 0;
  AsyncRequest request;
  request.user = &outcome;
  if (!file->SubmitRead(buffer, sizeof buffer, &request, &Done)) return 14;
  while (outcome == 0) file->WaitAndComplete(1000);
  return outcome == 1 && std::string(buffer) == "data" ? 0 : 15;
}

int RunInChild(const std::string& path, const char* choice, unsigned call = __NR_io_uring_setup,
               int error = EPERM) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(20);  // a child whose wait never ends is killed: the test fails, not hangs
    _exit(ChildOpens(path, choice, call, error));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(AsyncFallback, RingWithoutReadAndWriteFallsBackToThreadsUnlessIoUringIsForced) {
  if (!linux_detail::UringAvailable()) GTEST_SKIP() << "io_uring is refused on this machine";
  testing::TempDir dir;
  const std::string path = dir / "f";
  ASSERT_TRUE(testing::WriteWholeFile(path, "data", 4));
  linux_detail::RestrictUringForTesting(0, true);
  const char* old = getenv("VQX_ASYNC");
  const std::string saved = old != nullptr ? old : "";
  unsetenv("VQX_ASYNC");
  std::unique_ptr<AsyncFile> fallback = SystemFileService().OpenAsync(path);
  setenv("VQX_ASYNC", "uring", 1);
  std::unique_ptr<AsyncFile> forced = SystemFileService().OpenAsync(path);
  linux_detail::RestrictUringForTesting(0, false);
  if (old != nullptr) {
    setenv("VQX_ASYNC", saved.c_str(), 1);
  } else {
    unsetenv("VQX_ASYNC");
  }
  ASSERT_NE(fallback, nullptr);
  EXPECT_STREQ(linux_detail::AsyncBackendName(*fallback), "threads");
  EXPECT_EQ(forced, nullptr);
}

TEST(AsyncFallback, RefusedRingFallsBackToThreadsUnlessIoUringIsForced) {
  testing::TempDir dir;
  const std::string path = dir / "f";
  ASSERT_TRUE(testing::WriteWholeFile(path, "data", 4));
  EXPECT_EQ(RunInChild(path, ""), 0);
  EXPECT_EQ(RunInChild(path, "uring"), 0);
}

// The set-up succeeds but the ring never answers: its first call, a no-op,
// shows it, so the run gets the pool before it starts.
TEST(AsyncFallback, RingWhoseCallsAreRefusedFallsBackToThreadsUnlessIoUringIsForced) {
  if (!linux_detail::UringAvailable()) GTEST_SKIP() << "io_uring is refused on this machine";
  testing::TempDir dir;
  const std::string path = dir / "f";
  ASSERT_TRUE(testing::WriteWholeFile(path, "data", 4));
  for (const int error : {EPERM, ENOSYS, EINTR}) {
    EXPECT_EQ(RunInChild(path, "", __NR_io_uring_enter, error), 0) << strerror(error);
    EXPECT_EQ(RunInChild(path, "uring", __NR_io_uring_enter, error), 0) << strerror(error);
  }
}

}  // namespace
}  // namespace vqx::platform
