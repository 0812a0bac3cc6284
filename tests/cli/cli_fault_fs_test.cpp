// vqx-cli on the fault file system: failing, shrinking and stuck disks under
// each test kind and each queued-I/O backend end with the right text and exit
// code, in time, leaving nothing behind (or naming what a stuck disk keeps).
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
#include <tuple>
#include <vector>

#include "platform/ini_file.h"
#include "run_process.h"
#include "support/fault_fs.h"

namespace vqx::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string CLI = VQX_CLI_PATH;

std::string EnglishText(const char* key) {
  const std::string lang =
      (fs::path(CLI).parent_path() / "VqxResource/language/English.lang").string();
  return platform::ReadIniString(lang, "Message", key, "");
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    found.push_back(entry.path().string());
  }
  return found;
}

std::vector<std::string> RunArgs(const std::string& test, const std::string& dir) {
  return {"--test", test, "--size", "8", "--passes", "1", "--pass-ms", "100", "--dir", dir};
}

// (test kind, backend)
using Case = std::tuple<std::string, std::string>;

class CliFaultFsTest : public ::testing::TestWithParam<Case> {
 protected:
  const std::string& Test() const { return std::get<0>(GetParam()); }
  const std::string& Backend() const { return std::get<1>(GetParam()); }

  // Runs the test kind with `fault` set: it must fail in time with the text
  // of `textKey` and the system's `reason` for the test file on the line
  // below, and leave nothing behind.
  cli::testing::ProcessResult RunFailing(const char* fault, const char* textKey,
                                         const char* reason) {
    EXPECT_TRUE(fs_.Command("reset"));
    EXPECT_TRUE(fs_.Command(fault));
    cli::testing::ProcessOptions options;
    options.env = {{"VQX_ASYNC", Backend()}};
    options.timeoutMs = 30000;
    const auto start = Clock::now();
    auto r = cli::testing::RunProcess(CLI, RunArgs(Test(), fs_.Mount()), options);
    const auto took = Clock::now() - start;
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string text = EnglishText(textKey);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(r.err.find("vqx-cli: " + text + "\nvqx-cli: " + reason + ": " + fs_.Mount() +
                         "/VeskQuarrim"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(Entries(fs_.Source()), std::vector<std::string>{});
    EXPECT_LT(took, std::chrono::seconds(10));
    return r;
  }

  vqx::testing::FaultFs fs_;
};

TEST_P(CliFaultFsTest, FailuresEndTheRunWithTheirTextAndLeaveNothing) {
  VQX_REQUIRE_FAULT_FS(fs_);
  struct Fault {
    const char* command;
    const char* textKey;
    const char* reason;  // the second line, before the test file's path
  } faults[] = {
      {"fail read 3", "DISK_READ_ERROR", "Input/output error"},
      // The flush of the first write pass.
      {"fail fsync 1", "DISK_WRITE_ERROR", "Input/output error"},
      // The file cut short from outside: a read finds its end.
      {"truncate-at-read 5 0", "DISK_READ_ERROR", "No data available"},
      // Full while the file is written.
      {"enospc 4194304", "DISK_WRITE_ERROR", "No space left on device"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.command);
    RunFailing(fault.command, fault.textKey, fault.reason);
  }
}

// A drive that moves less than asked each time: every block is finished
// before it counts, and the run succeeds.
TEST_P(CliFaultFsTest, ShortReadsAreFinishedAndTheRunSucceeds) {
  VQX_REQUIRE_FAULT_FS(fs_);
  ASSERT_TRUE(fs_.Command("short-read 1000"));
  cli::testing::ProcessOptions options;
  options.env = {{"VQX_ASYNC", Backend()}};
  const auto r = cli::testing::RunProcess(CLI, RunArgs(Test(), fs_.Mount()), options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Read MB/s"), std::string::npos) << r.out;
  EXPECT_EQ(Entries(fs_.Source()), std::vector<std::string>{});
  EXPECT_GT(fs_.Count("read"), 0u);
}

// Runs vqx-cli with its standard error in a file; returns its process id.
pid_t Spawn(const std::vector<std::string>& args, const std::string& backend,
            const std::string& errFile) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = open("/dev/null", O_RDWR);
  if (err < 0 || null < 0) _exit(126);
  dup2(null, 0);
  dup2(null, 1);
  dup2(err, 2);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setenv("VQX_ASYNC", backend.c_str(), 1);
  setenv("XDG_DATA_HOME", cli::testing::DataHomeOfTests().c_str(), 1);  // a stopped run is stored
  std::vector<char*> argv{const_cast<char*>(CLI.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(CLI.c_str(), argv.data());
  _exit(127);
}

// The exit code, or -1 when it did not end within timeoutMs (it is then killed).
int WaitExit(pid_t pid, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Waits until the file holds `text` (the program has reached that point):
// a fixed sleep is too short for a loaded 2-core machine; false after 10 s.
bool WaitForText(const std::string& path, const std::string& text) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (FileText(path).find(text) == std::string::npos) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// How long the process may take to end after the second request: the grace
// the run gets to clean up, and the exit itself, which ThreadSanitizer's
// runtime makes about a second slower.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VQX_THREAD_SANITIZER 1
#endif
#endif
#if defined(VQX_THREAD_SANITIZER)
constexpr auto SECOND_STOP_LIMIT = std::chrono::milliseconds(3000);
#else
constexpr auto SECOND_STOP_LIMIT = std::chrono::milliseconds(1500);
#endif

TEST_P(CliFaultFsTest, SecondStopRequestEndsARunStuckOnTheDiskAndNamesItsFile) {
  VQX_REQUIRE_FAULT_FS(fs_);
  // A read that never returns, and a flush that never returns.
  for (const char* hold : {"hold read 2", "hold fsync 1"}) {
    SCOPED_TRACE(hold);
    ASSERT_TRUE(fs_.Command("reset"));
    ASSERT_TRUE(fs_.Command(hold));
    const std::string errFile = fs_.Source() + "/../cli-stderr";
    const pid_t pid = Spawn(RunArgs(Test(), fs_.Mount()), Backend(), errFile);
    ASSERT_GT(pid, 0);
    if (!fs_.WaitHeld(1, 20000)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      FAIL() << "nothing was held";
    }
    kill(pid, SIGINT);
    // The second request must find the first one taken.
    EXPECT_TRUE(WaitForText(errFile, "Stopping...")) << FileText(errFile);
    const auto second = Clock::now();
    kill(pid, SIGTERM);
    const int code = WaitExit(pid, 10000);
    const auto took = Clock::now() - second;
    std::ifstream in(errFile);
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(code, 130) << err;
    EXPECT_LT(took, SECOND_STOP_LIMIT) << err;
    EXPECT_NE(err.find("Stopping..."), std::string::npos) << err;
    // Whatever is left, the message names it; the held operation may also
    // have been cancelled by the first request (io_uring cancels a queued
    // read in the kernel), and then nothing is.
    const std::vector<std::string> left = Entries(fs_.Source());
    const std::string said = "vqx-cli: The drive does not answer; the run ended without removing ";
    if (left.empty()) {
      EXPECT_EQ(err.find(said), std::string::npos) << err;
    } else {
      const std::string file = left.back().substr(fs_.Source().size());
      EXPECT_NE(err.find(said + fs_.Mount() + file), std::string::npos) << err;
    }
    ASSERT_TRUE(fs_.Command("reset"));
    for (const std::string& path : Entries(fs_.Source())) fs::remove_all(path);
    fs::remove(errFile);
  }
}

// Whether a thread of the process sleeps in the kernel where no signal
// reaches it (state D).
bool HasThreadInUninterruptibleSleep(pid_t pid) {
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string stat = FileText(task.path().string() + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && stat.compare(close, 4, ") D ") == 0) return true;
  }
  return false;
}

// Waits until the process has made its exit call: its main thread is then a
// zombie (state Z) while the thread stuck in the kernel keeps the process;
// false after 10 s. Under ThreadSanitizer on two busy cores the exit comes
// more than 100 ms after the message that precedes it.
bool WaitForExitCall(pid_t pid) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && stat.compare(close, 4, ") Z ") == 0) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A drive that does not answer at all, not even to a fatal signal (as a
// dying disk, or a hard NFS mount whose server is gone): on the synchronous
// passes and the thread pool, a read sleeps in the kernel (state D), where
// nothing ends it, SIGKILL included. The second stop ends all the program
// does within its grace and names the file it leaves, but the process stays
// until the kernel lets the read go; then it ends, with exit status 130.
class CliStalledDriveTest : public CliFaultFsTest {};

TEST_P(CliStalledDriveTest, SecondStopEndsTheProgramsWorkAtOnceAndTheProcessWith130WhenTheKernelLetsGo) {
  VQX_REQUIRE_FAULT_FS(fs_);
  ASSERT_TRUE(fs_.Command("reset"));
  ASSERT_TRUE(fs_.Command("stall read 2"));
  const std::string errFile = fs_.Source() + "/../cli-stderr";
  const pid_t pid = Spawn(RunArgs(Test(), fs_.Mount()), Backend(), errFile);
  ASSERT_GT(pid, 0);
  if (!fs_.WaitHeld(1, 20000)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "nothing was held";
  }
  kill(pid, SIGINT);
  EXPECT_TRUE(WaitForText(errFile, "Stopping...")) << FileText(errFile);
  const auto second = Clock::now();
  kill(pid, SIGTERM);
  const std::string said = "vqx-cli: The drive does not answer; the run ended without removing ";
  while (FileText(errFile).find(said) == std::string::npos &&
         Clock::now() - second < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LT(Clock::now() - second, SECOND_STOP_LIMIT) << FileText(errFile);

  // The process is still there, its reader asleep in the kernel, even after
  // SIGKILL: what the README and the man page tell a user to expect. The
  // kill changes nothing of the status the program chose.
  EXPECT_TRUE(WaitForExitCall(pid)) << FileText("/proc/" + std::to_string(pid) + "/stat");
  kill(pid, SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the process ended although its read was held";
  EXPECT_TRUE(HasThreadInUninterruptibleSleep(pid));

  ASSERT_TRUE(fs_.Release());
  EXPECT_EQ(WaitExit(pid, 10000), 130) << FileText(errFile);
  const std::vector<std::string> left = Entries(fs_.Source());
  ASSERT_FALSE(left.empty());
  EXPECT_NE(FileText(errFile).find(said + fs_.Mount() + left.back().substr(fs_.Source().size())),
            std::string::npos)
      << FileText(errFile);
  ASSERT_TRUE(fs_.Command("reset"));
  for (const std::string& path : Entries(fs_.Source())) fs::remove_all(path);
  fs::remove(errFile);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return std::get<0>(param.param) + "_" + std::get<1>(param.param);
}

INSTANTIATE_TEST_SUITE_P(TestsAndBackends, CliFaultFsTest,
                         ::testing::Combine(::testing::Values("seq", "4k", "4kqd32"),
                                            ::testing::Values("uring", "threads")),
                         CaseName);

// FUSE and network file systems may report a write that failed late only
// when the file is closed (FUSE's flush); such a write pass has not written.
class CliWritePassCloseTest : public CliFaultFsTest {
 protected:
  // The status line that opens the write direction of the test kind.
  std::string WriteDirectionStatus() const {
    if (Test() == "seq") return "Preparing... Sequential Write\n";
    if (Test() == "512k") return "Preparing... Random Write 512KB\n";
    if (Test() == "4k") return "Preparing... Random Write 4KB\n";
    return "Preparing... Random Write (QD=32)\n";
  }
};

TEST_P(CliWritePassCloseTest, FailedCloseOfAWritePassFailsItWithTheWriteText) {
  VQX_REQUIRE_FAULT_FS(fs_);
#if defined(VQX_THREAD_SANITIZER)
  // The thread pool's queued reads share one buffer, a race ThreadSanitizer
  // sees and matches against its suppressions. The first match starts its
  // symbolizer: a child that closes every descriptor it inherited, and each
  // close of a file on the file system is one more flush, so the counts
  // below no longer hold.
  if (Test() == "4kqd32" && Backend() == "threads") {
    GTEST_SKIP() << "ThreadSanitizer's symbolizer adds flushes of its own";
  }
#endif
  // Every close of a descriptor is one flush: the probe file and its lock
  // copy (2), the written test file (3), the warm-up and the scored read pass
  // (4, 5); the 6th is the warm-up write pass, the 7th the scored one.
  for (const char* fault : {"fail flush 6", "fail flush 7"}) {
    SCOPED_TRACE(fault);
    const auto r = RunFailing(fault, "DISK_WRITE_ERROR", "Input/output error");
    // The write direction had started: the failure is its pass's, not the preparation's.
    EXPECT_NE(r.err.find(WriteDirectionStatus()), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(TestsAndBackends, CliWritePassCloseTest,
                         ::testing::Values(Case{"seq", "threads"}, Case{"512k", "threads"},
                                           Case{"4k", "threads"}, Case{"4kqd32", "uring"},
                                           Case{"4kqd32", "threads"}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(SynchronousAndThreadPool, CliStalledDriveTest,
                         ::testing::Values(Case{"seq", "threads"}, Case{"4k", "threads"},
                                           Case{"4kqd32", "threads"}),
                         CaseName);

}  // namespace
}  // namespace vqx::cli
