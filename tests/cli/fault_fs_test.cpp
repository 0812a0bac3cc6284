// The fault file system itself: it passes through, fails, shortens and holds
// what it is told to, and a test that dies leaves no mount behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/fault_fs.h"

namespace vqx::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The spaces around the path make it match a whole field of mountinfo, so a longer path that
// begins alike does not count.
bool IsMounted(const std::string& point) {
  return Slurp("/proc/self/mountinfo").find(" " + point + " ") != std::string::npos;
}

TEST(FaultFs, PassesThroughAndFailsShortensAndHoldsOnDemand) {
  FaultFs fs;
  VQX_REQUIRE_FAULT_FS(fs);
  const std::string file = fs.Mount() + "/f";
  {
    // The stream is closed at the end of this block, which flushes the 8192 bytes before the
    // source folder is read.
    std::ofstream out(file);
    out << std::string(8192, 'x');
  }
  EXPECT_EQ(Slurp(fs.Source() + "/f").size(), 8192u);

  const int fd = open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  char buffer[4096];
  // Reads are counted from the command on: the first passes, the second fails with EIO, the third
  // passes again.
  ASSERT_TRUE(fs.Command("fail read 2"));
  EXPECT_EQ(pread(fd, buffer, 4096, 0), 4096);
  EXPECT_EQ(pread(fd, buffer, 4096, 0), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(pread(fd, buffer, 4096, 0), 4096);  // only the second

  ASSERT_TRUE(fs.Command("short-read 1000"));
  EXPECT_EQ(pread(fd, buffer, 4096, 0), 1000);
  ASSERT_TRUE(fs.Command("reset"));

  // The file is cut from 8192 to 4096 bytes, so a read at offset 4096 starts at its end and
  // returns 0, not an error.
  ASSERT_TRUE(fs.Command("truncate-at-read 1 4096"));
  EXPECT_EQ(pread(fd, buffer, 4096, 4096), 0);  // cut before it was served

  // The number is the room left in bytes: the first write of 4096 gets 100 of them through, and
  // the next finds none and fails.
  ASSERT_TRUE(fs.Command("enospc 100"));
  EXPECT_EQ(pwrite(fd, buffer, 4096, 0), 100);
  EXPECT_EQ(pwrite(fd, buffer, 4096, 0), -1);
  EXPECT_EQ(errno, ENOSPC);
  ASSERT_TRUE(fs.Command("reset"));

  ASSERT_TRUE(fs.Command("fail fsync 1"));
  EXPECT_EQ(fsync(fd), -1);
  EXPECT_EQ(errno, EIO);

  ASSERT_TRUE(fs.Command("hold read 1"));
  // The held read blocks its caller, so it needs a thread of its own while this one waits for it
  // and releases it. The buffer is shared, and this thread leaves it alone until the join.
  std::thread reader([&] { EXPECT_EQ(pread(fd, buffer, 100, 0), 100); });
  EXPECT_TRUE(fs.WaitHeld(1, 5000));
  EXPECT_TRUE(fs.Release());
  reader.join();
  EXPECT_EQ(fs.Count("held"), 0u);

  ASSERT_TRUE(fs.Command("fail flush 1"));
  // On Linux the descriptor is gone even when close reports an error, so it must not be closed
  // again.
  EXPECT_EQ(close(fd), -1);
  EXPECT_EQ(errno, EIO);

  EXPECT_FALSE(fs.Command("no such command"));
}

TEST(FaultFs, HeldOperationEndsWhenItsCallerIsKilled) {
  FaultFs fs;
  VQX_REQUIRE_FAULT_FS(fs);
  { std::ofstream(fs.Mount() + "/f") << "data"; }
  ASSERT_TRUE(fs.Command("hold read 1"));
  const pid_t child = fork();
  if (child == 0) {
    char buffer[4];
    const int fd = open((fs.Mount() + "/f").c_str(), O_RDONLY);
    // The exit code matters only if the read comes back; the test expects the signal to end the
    // child first.
    _exit(read(fd, buffer, 4) == 4 ? 0 : 1);
  }
  ASSERT_TRUE(fs.WaitHeld(1, 5000));
  const auto start = std::chrono::steady_clock::now();
  kill(child, SIGKILL);
  int status = 0;
  // waitpid returns once the child has really ended, so the measured time includes the end of its
  // held read.
  waitpid(child, &status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(FaultFs, TestThatDiesLeavesNoMount) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  if (child == 0) {
    FaultFs fs;
    const std::string point = fs.Mounted() ? fs.Mount() : std::string();
    if (write(pipeFds[1], point.data(), point.size()) < 0) _exit(2);
    close(pipeFds[1]);
    pause();  // killed here, without its destructor
    _exit(0);
  }
  // The parent must close its own write end, or the read below would not see the end of the pipe
  // when the child sends nothing.
  close(pipeFds[1]);
  char point[4096] = {};
  const ssize_t n = read(pipeFds[0], point, sizeof point - 1);
  close(pipeFds[0]);
  // No path came, but the child still sits in pause and has to be killed. A second FaultFs lets
  // the macro judge this machine before the failure is reported.
  if (n <= 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FaultFs probe;
    VQX_REQUIRE_FAULT_FS(probe);
    FAIL() << "the child could not mount";
  }
  EXPECT_TRUE(IsMounted(point));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The mount may go a little after the child's death, so it is polled every 20 ms for up to 5 s.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (IsMounted(point) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(IsMounted(point)) << point;
  // The child's destructor did not run, so its folder is removed here. That waits for the unmount,
  // because remove_all would otherwise go down into the mounted files.
  if (!IsMounted(point)) std::filesystem::remove_all(std::filesystem::path(point).parent_path());
}

}  // namespace
}  // namespace vqx::testing
