// The engine on this machine's file system: short passes on a small file in
// a temporary folder, through both queued-I/O backends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <linux/magic.h>
#include <sys/vfs.h>

#include "bench/bench_tests.h"
#include "bench/engine.h"
#include "bench/run.h"
#include "support/recording_run_observer.h"
#include "bench/io_mode.h"
#include "loop_ext4.h"
#include "platform/async_file.h"
#include "platform/temp_dir.h"
#include "support/fault_fs.h"
#include "platform/linux/async_backends.h"
#include "platform/seccomp_child.h"

namespace vqx::bench {
namespace {

namespace fs = std::filesystem;

// The system's file service, noting which backend each queued file got.
class BackendNotingFiles final : public platform::FileService {
 public:
  platform::Opened<platform::TestFolder> CreateTestFolder(
      const std::string& location, const std::string& name,
      const std::optional<platform::FileSystemId>& listed) override {
    auto folder = real_.CreateTestFolder(location, name, listed);
    if (!folder) return folder;
    return platform::Opened<platform::TestFolder>(
        std::make_unique<NotingFolder>(folder.Take(), backends));
  }
  std::vector<std::string> RemoveLeftoverFolders(
      const std::string& location, const std::function<bool(std::string_view)>& isFolderName,
      const std::function<bool(std::string_view)>& isFileName) override {
    return real_.RemoveLeftoverFolders(location, isFolderName, isFileName);
  }
  std::unique_ptr<platform::AsyncFile> OpenAsync(const std::string& path,
                                                 platform::IoMode io) override {
    return real_.OpenAsync(path, io);
  }
  std::optional<platform::DiskSpace> QueryDiskSpace(const std::string& path) override {
    return real_.QueryDiskSpace(path);
  }
  void* AllocateBuffer(std::size_t bytes) override { return real_.AllocateBuffer(bytes); }
  void FreeBuffer(void* buffer, std::size_t bytes) override { real_.FreeBuffer(buffer, bytes); }

  std::set<std::string> backends;

 private:
  class NotingFolder final : public platform::TestFolder {
   public:
    NotingFolder(std::unique_ptr<platform::TestFolder> real, std::set<std::string>& backends)
        : real_(std::move(real)), backends_(backends) {}
    const std::string& Path() const override { return real_->Path(); }
    const std::string& FilePath() const override { return real_->FilePath(); }
    platform::Opened<platform::File> CreateFile(const std::string& name, platform::AccessHint hint,
                                                platform::IoMode io) override {
      return real_->CreateFile(name, hint, io);
    }
    platform::Opened<platform::File> Reopen(platform::AccessHint hint,
                                            platform::IoMode io) override {
      return real_->Reopen(hint, io);
    }
    platform::Opened<platform::AsyncFile> ReopenAsync(platform::IoMode io) override {
      auto file = real_->ReopenAsync(io);
      if (file) backends_.insert(platform::linux_detail::AsyncBackendName(*file));
      return file;
    }
    platform::Status DeleteFile() override { return real_->DeleteFile(); }
    platform::Status Remove() override { return real_->Remove(); }
    platform::Status QueryDiskSpace(platform::DiskSpace& space) override {
      return real_->QueryDiskSpace(space);
    }
    platform::FileSystemId FileSystem() const override { return real_->FileSystem(); }
    platform::Status CheckDirectIo(uint32_t transferBytes,
                                   platform::DirectIoFacts& facts) override {
      return real_->CheckDirectIo(transferBytes, facts);
    }

   private:
    std::unique_ptr<platform::TestFolder> real_;
    std::set<std::string>& backends_;
  };

  platform::FileService& real_ = platform::SystemFileService();
};

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().string());
  }
  return names;
}

// A run on the drive "T" in `folder`: one scored pass of 150 ms, a short text
// for each failure.
struct RealRun {
  RealRun(const std::string& folder, uint64_t sizeMb, std::size_t test, IoMode mode,
          platform::FileService* files) {
    spec.location = {folder, std::nullopt, 'T'};
    spec.sizeBytes = sizeMb << 20;
    spec.passes = 1;
    spec.passLengthMs = 150;
    spec.ioMode = mode;
    spec.test = test;
    texts.diskReadError = "read error";
    texts.diskWriteError = "write error";
    texts.diskCreateFileError = "create error";
    texts.diskCapacityError = "capacity error";
    texts.directIoError = "This drive does not support direct I/O.";
    services.files = files;
  }
  // On a worker thread of its own, as a front end runs it.
  RunResult Execute() {
    Run run(spec, texts, services, observer);
    EXPECT_TRUE(run.Start(platform::BeginWorkerThread));
    while (!run.Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return observer.last;
  }
  RunSpec spec;
  RunTexts texts;
  RunServices services;
  vqx::testing::RecordingRunObserver observer;
};

struct RealCase {
  const char* name;
  std::size_t test;  // in BENCH_TESTS
  std::vector<int> scores;
  const char* async;  // VQX_ASYNC for the run, or null
};

void PrintTo(const RealCase& c, std::ostream* os) {
  *os << c.name;
}

class RealEngineTest : public ::testing::TestWithParam<RealCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vqx-engine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "keep");
  }
  void TearDown() override {
    unsetenv("VQX_ASYNC");
    fs::remove_all(folder_);
  }

  fs::path folder_;
  BackendNotingFiles files_;
};

TEST_P(RealEngineTest, ScoresEveryTestAndLeavesTheFolderAsItWas) {
  const RealCase& c = GetParam();
  if (c.async != nullptr) setenv("VQX_ASYNC", c.async, 1);
  if (c.async != nullptr && std::string(c.async) == "uring" &&
      !platform::linux_detail::UringAvailable()) {
    GTEST_SKIP() << "io_uring is refused here";
  }
  const auto before = Listing(folder_);
  RealRun run(folder_.string(), 8, c.test, IO_MODE_CACHED, &files_);
  const RunResult result = run.Execute();

  EXPECT_TRUE(run.observer.boxTexts.empty()) << run.observer.boxTexts.front();
  for (const int i : c.scores) EXPECT_GT(result.results[i].mbps, 0.0) << SCORE_NAMES[i];
  EXPECT_EQ(run.observer.events.back(), "done");
  EXPECT_TRUE(result.testsFinished);
  EXPECT_EQ(Listing(folder_), before);
  EXPECT_NE(result.capacity.find("T: "), std::string::npos);
  if (c.async != nullptr) {
    EXPECT_EQ(files_.backends,
              std::set<std::string>{c.async == std::string("threads") ? "threads" : "io_uring"});
  }
}

// Each test on its own, the queued one through both backends.
const std::vector<RealCase> EACH_TEST = {
    RealCase{"Sequential", 1, {0, 1}, nullptr},
    RealCase{"Random512KB", 2, {2, 3}, nullptr},
    RealCase{"Random4KB", 3, {4, 5}, nullptr},
    RealCase{"QueuedUring", 4, {6, 7}, "uring"},
    RealCase{"QueuedThreads", 4, {6, 7}, "threads"},
};

std::vector<RealCase> EachTestAndAll() {
  std::vector<RealCase> cases = EACH_TEST;
  cases.push_back(RealCase{"All", 0, {0, 1, 2, 3, 4, 5, 6, 7}, nullptr});
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<RealCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Real, RealEngineTest, ::testing::ValuesIn(EachTestAndAll()), CaseName);

TEST_F(RealEngineTest, ReadOnlyFolderFailsCleanly) {
  // root writes everywhere; a missing drive shows the same clean failure.
  const fs::path where = geteuid() == 0 ? folder_ / "gone" : folder_;
  if (geteuid() != 0) fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  const auto before = Listing(folder_);
  RealRun run(where.string(), 8, 1, IO_MODE_CACHED, &files_);
  run.Execute();
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(run.observer.BoxFirstLines(), std::vector<std::string>{"create error"});
  EXPECT_EQ(Listing(folder_), before);
  EXPECT_EQ(run.observer.events.back(), "done");
}

// A location whose path leaves no room for the run's folder and file in a
// path the kernel takes: everything the run does goes by its open folder, so
// it runs, cleans up and knows its drive share as anywhere else.
TEST_F(RealEngineTest, ALocationNearThePathLimitRunsInBothModes) {
  const std::string location = platform::testing::MakeDeepFolder(folder_.string(), 4084);
  ASSERT_EQ(location.size(), 4084u);
  // Whether this file system takes direct I/O at all, asked where paths are short.
  bool takesDirect = false;
  if (auto probe = files_.CreateTestFolder(folder_.string(), "probe", std::nullopt)) {
    platform::DirectIoFacts facts;
    takesDirect = static_cast<bool>(probe->CheckDirectIo(DIRECT_IO_UNIT, facts));
    ASSERT_TRUE(probe->Remove());
  }
  const bool blockDevice =
      platform::SystemIoCounters()
          .Watch(platform::FileSystemOf(location).value_or(platform::FileSystemId{}))
          ->HasBlockDevice();
  for (const IoMode mode : {IO_MODE_CACHED, IO_MODE_DIRECT}) {
    SCOPED_TRACE(mode == IO_MODE_DIRECT ? "direct" : "cached");
    if (mode == IO_MODE_DIRECT && !takesDirect) GTEST_SKIP() << "no direct I/O in /tmp here";
    const auto before = Listing(folder_);
    RealRun run(location, 8, 1, mode, &files_);
    const RunResult result = run.Execute();
    EXPECT_TRUE(run.observer.boxTexts.empty()) << run.observer.boxTexts.front();
    EXPECT_TRUE(result.testsFinished);
    EXPECT_GT(result.results[0].mbps, 0.0);
    if (blockDevice) {
      EXPECT_TRUE(SharePercent(result.results[0].share).has_value()) << "the share is unknown";
    }
    EXPECT_EQ(Listing(folder_), before);
  }
}

// Where the file system has no unnamed files (FUSE: the fault file system
// has no tmpfile handler), the direct I/O check makes a named probe; it must
// go again, or the run's folder stays behind.
TEST_F(RealEngineTest, ADirectRunWithoutUnnamedFilesLeavesNothing) {
  vqx::testing::FaultFs faultFs;
  VQX_REQUIRE_FAULT_FS(faultFs);
  RealRun run(faultFs.Mount(), 8, 1, IO_MODE_DIRECT, &files_);
  run.Execute();
  // Whether FUSE takes the direct transfers or not, nothing may be left.
  for (const std::string& box : run.observer.BoxFirstLines()) {
    EXPECT_EQ(box, run.texts.directIoError);
  }
  EXPECT_TRUE(Listing(faultFs.Source()).empty()) << *Listing(faultFs.Source()).begin();
  EXPECT_EQ(run.observer.events.back(), "done");
}

// Direct and cached runs on a file system with a drive under it: an ext4
// image of the test's own, loop-mounted, so that the drive's counters see
// nothing but this run.
class DriveShareTest : public ::testing::TestWithParam<RealCase> {
 protected:
  static void SetUpTestSuite() { ext4_ = new testing::LoopExt4(96); }
  static void TearDownTestSuite() {
    delete ext4_;
    ext4_ = nullptr;
  }
  void SetUp() override {
    if (ext4_->path().empty()) GTEST_SKIP() << ext4_->why();
    before_ = Listing(ext4_->path());
  }
  void TearDown() override { unsetenv("VQX_ASYNC"); }

  RunResult RunOnTheImage(const RealCase& c, IoMode mode) {
    if (c.async != nullptr) setenv("VQX_ASYNC", c.async, 1);
    RealRun run(ext4_->path(), 16, c.test, mode, &files_);
    const RunResult result = run.Execute();
    EXPECT_TRUE(run.observer.boxTexts.empty()) << run.observer.boxTexts.front();
    EXPECT_EQ(Listing(ext4_->path()), before_);
    return result;
  }

  static testing::LoopExt4* ext4_;
  BackendNotingFiles files_;
  std::set<std::string> before_;
};
testing::LoopExt4* DriveShareTest::ext4_ = nullptr;

TEST_P(DriveShareTest, DirectReadsComeFromTheDriveWithEveryByte) {
  const RealCase& c = GetParam();
  if (c.async != nullptr && std::string(c.async) == "uring" &&
      !platform::linux_detail::UringAvailable()) {
    GTEST_SKIP() << "io_uring is refused here";
  }
  const RunResult result = RunOnTheImage(c, IO_MODE_DIRECT);
  for (const int i : c.scores) {
    EXPECT_GT(result.results[i].mbps, 0.0) << SCORE_NAMES[i];
    const auto percent = SharePercent(result.results[i].share);
    ASSERT_TRUE(percent.has_value()) << SCORE_NAMES[i];
    // Reads are the drive's alone; a write's share also holds the journal's
    // and the flush's own traffic, which may stay below the bytes moved.
    if (i % 2 == 0) {
      EXPECT_GE(*percent, 90.0) << SCORE_NAMES[i];
    } else {
      EXPECT_GT(*percent, 0.0) << SCORE_NAMES[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ext4, DriveShareTest, ::testing::ValuesIn(EACH_TEST), CaseName);

TEST_F(DriveShareTest, CachedReadsOfAFileInTheCacheHardlyReachTheDrive) {
  // The preparation has just written the file through the cache, so every
  // read pass finds it there.
  const RunResult result = RunOnTheImage(EACH_TEST.front(), IO_MODE_CACHED);
  const auto percent = SharePercent(result.results[0].share);
  ASSERT_TRUE(percent.has_value());
  EXPECT_LE(*percent, 10.0);
  EXPECT_TRUE(MostlyFromMemory(result.results[0].share));
}

TEST(DirectRefusal, AFolderInMemoryRefusesDirectRunsAndKeepsNothing) {
  struct statfs fs {};
  if (statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs";
  char pattern[] = "/dev/shm/vqx-engine-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  RealRun run(pattern, 8, 0, IO_MODE_DIRECT, nullptr);
  run.Execute();
  const std::vector<std::string>& boxes = run.observer.boxTexts;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "This drive does not support direct I/O.\n"
            "The file system keeps its files in memory: T: " +
                std::string(pattern))
      << boxes[0];
  EXPECT_EQ(run.observer.events.back(), "done");
  EXPECT_EQ(rmdir(pattern), 0) << "the run left something in the folder";
}

// VQX_ASYNC=uring on a system that refuses io_uring (its set-up, or every
// call after it) is said as such, with the system's reason, and leaves
// nothing; it is no failure to create the test file.
TEST_F(RealEngineTest, ForcedIoUringThatIsRefusedSaysSoWithTheReason) {
  struct Case {
    long call;
    int error;
  };
  const Case cases[] = {{__NR_io_uring_setup, ENOSYS},
                        {__NR_io_uring_setup, EPERM},
                        {__NR_io_uring_setup, ENOMEM},
                        {__NR_io_uring_setup, EINVAL},
                        {__NR_io_uring_enter, EPERM}};
  const auto before = Listing(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(strerror(c.error));
    const platform::testing::SeccompRule refuse{
        c.call, std::nullopt,
        SECCOMP_RET_ERRNO | (static_cast<uint32_t>(c.error) & SECCOMP_RET_DATA)};
    const int status = platform::testing::RunUnderSeccomp({refuse}, [&] {
      setenv("VQX_ASYNC", "uring", 1);
      RealRun real(folder_.string(), 8, 4, IO_MODE_CACHED, nullptr);
      real.texts.uringUnavailable = "no io_uring";
      bench::Run run(real.spec, real.texts, real.services, real.observer);
      run.Execute();
      const std::vector<RunFailure>& failures = real.observer.failures;
      if (failures.size() != 1) return 1;
      if (failures[0].text != "no io_uring") return 2;
      if (failures[0].cause != std::error_code(c.error, platform::UringRefusedCategory())) return 3;
      if (failures[0].reason != strerror(c.error)) return 4;
      return 0;
    });
    if (platform::testing::ExitedWith(status, platform::testing::kNoSeccomp)) {
      GTEST_SKIP() << "no seccomp here";
    }
    EXPECT_TRUE(platform::testing::ExitedWith(status, 0))
        << (WIFEXITED(status) ? "step " + std::to_string(WEXITSTATUS(status)) : "killed");
    EXPECT_EQ(Listing(folder_), before);
  }
}

// A ring that stops answering once a pass has started: here every wait of
// the pass (io_uring_enter with GETEVENTS and EXT_ARG, which the ring's
// first call, a plain no-op wait, does not use) fails. The read pass ends at
// once with the read text and the system's reason, and leaves nothing; with
// EINTR on every call too, where it used to spin for its whole length and
// then hold its close until a second stop.
TEST_F(RealEngineTest, QueuedPassWhoseRingStopsAnsweringFailsWithTheReasonAtOnce) {
  if (!platform::linux_detail::UringAvailable()) GTEST_SKIP() << "io_uring is refused here";
  constexpr uint32_t kWaitFlags = 1u | 8u;  // IORING_ENTER_GETEVENTS | IORING_ENTER_EXT_ARG
  const auto before = Listing(folder_);
  for (const int error : {EPERM, ENOSYS, EINTR}) {
    SCOPED_TRACE(strerror(error));
    const platform::testing::SeccompRule refuseWaits{
        __NR_io_uring_enter, platform::testing::SeccompRule::Argument{3, kWaitFlags, false},
        SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)};
    const int status = platform::testing::RunUnderSeccomp({refuseWaits}, [&] {
      setenv("VQX_ASYNC", "uring", 1);
      RealRun real(folder_.string(), 8, 4, IO_MODE_CACHED, nullptr);
      real.spec.passLengthMs = 5000;
      bench::Run run(real.spec, real.texts, real.services, real.observer);
      const auto start = std::chrono::steady_clock::now();
      run.Execute();
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return 1;
      const std::vector<RunFailure>& failures = real.observer.failures;
      if (failures.size() != 1) return 2;
      if (failures[0].text != "read error") return 3;
      if (failures[0].reason != strerror(error)) return 4;
      return 0;
    });
    if (platform::testing::ExitedWith(status, platform::testing::kNoSeccomp)) {
      GTEST_SKIP() << "no seccomp here";
    }
    EXPECT_TRUE(platform::testing::ExitedWith(status, 0))
        << (WIFEXITED(status) ? "step " + std::to_string(WEXITSTATUS(status)) : "killed");
    EXPECT_EQ(Listing(folder_), before);
  }
}

}  // namespace
}  // namespace vqx::bench
