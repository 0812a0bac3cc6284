// The engine on this machine's file system: short passes on a small file in
// a temporary folder, through both queued-I/O backends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <linux/magic.h>
#include <sys/vfs.h>

#include "bench/engine.h"
#include "bench/io_mode.h"
#include "loop_ext4.h"
#include "platform/linux/async_backends.h"

namespace vqx::bench {
namespace {

namespace fs = std::filesystem;

// A window whose pass timer fires on a thread of its own, as the window's
// thread would, and that records what the worker posts.
class TimedWindow final : public BenchWindow {
 public:
  ~TimedWindow() override { Join(); }
  void PostBenchMessage(BenchMessage message) override {
    std::lock_guard lock(mutex_);
    messages.push_back(std::move(message));
  }
  void SetTimer(uint32_t timerId, uint32_t elapseMs, TimerCallback callback) override {
    Join();
    timer_ = std::thread([this, timerId, elapseMs, callback] {
      std::this_thread::sleep_for(std::chrono::milliseconds(elapseMs));
      callback(this, timerId);
    });
  }
  void KillTimer(uint32_t) override {}
  void ShowMessageBox(const std::string& text, const std::string&) override {
    std::lock_guard lock(mutex_);
    boxes.push_back(text);
  }
  void Join() {
    if (timer_.joinable()) timer_.join();
  }

  std::vector<BenchMessage> messages;
  std::vector<std::string> boxes;

 private:
  std::mutex mutex_;
  std::thread timer_;
};

class OneFolderLocator final : public platform::DriveLocator {
 public:
  explicit OneFolderLocator(std::string folder) : folder_(std::move(folder)) {}
  std::optional<std::string> TestLocation(char letter) override {
    if (letter != 'T') return std::nullopt;
    return folder_;
  }

 private:
  std::string folder_;
};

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
  platform::Status CheckDirectIo(const std::string& folder, uint32_t transferBytes,
                                 platform::DirectIoFacts& facts) override {
    return real_.CheckDirectIo(folder, transferBytes, facts);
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

// A run on the drive "T" with one scored pass and a short text for each failure.
void ForTestDrive(BenchmarkContext& context, BenchWindow& window, const char* sizeMb) {
  context.window = &window;
  context.testDrive = "T";
  context.testSizeText = sizeMb;
  context.testNumberIndex = 0;
  context.msgDiskReadError.Set("read error");
  context.msgDiskWriteError.Set("write error");
  context.msgDiskCreateFileError.Set("create error");
  context.msgDiskCapacityError.Set("capacity error");
  context.msgDirectIoError.Set("no direct");
}

struct RealCase {
  const char* name;
  unsigned (*entry)(void*);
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
    locator_ = std::make_unique<OneFolderLocator>(folder_.string());
    EngineServices services;
    services.files = &files_;
    services.drives = locator_.get();
    services.passLengthMs = 150;
    SetEngineServices(services);
  }
  void TearDown() override {
    SetEngineServices(EngineServices{});
    unsetenv("VQX_ASYNC");
    fs::remove_all(folder_);
  }

  fs::path folder_;
  BackendNotingFiles files_;
  std::unique_ptr<OneFolderLocator> locator_;
};

TEST_P(RealEngineTest, ScoresEveryTestAndLeavesTheFolderAsItWas) {
  const RealCase& c = GetParam();
  if (c.async != nullptr) setenv("VQX_ASYNC", c.async, 1);
  if (c.async != nullptr && std::string(c.async) == "uring" &&
      !platform::linux_detail::UringAvailable()) {
    GTEST_SKIP() << "io_uring is refused here";
  }
  const auto before = Listing(folder_);
  TimedWindow window;
  BenchmarkContext context;
  ForTestDrive(context, window, "8");
  context.running.store(1);

  EXPECT_EQ(c.entry(&context), 0u);
  window.Join();

  EXPECT_TRUE(window.boxes.empty()) << window.boxes.front();
  for (const int i : c.scores) EXPECT_GT(context.score[i].load(), 0.0) << SCORE_NAMES[i];
  ASSERT_FALSE(window.messages.empty());
  EXPECT_EQ(window.messages.back().id, WM_BENCH_DONE);
  EXPECT_EQ(context.running.load(), 0);
  EXPECT_EQ(Listing(folder_), before);
  EXPECT_NE(context.driveCapacityText.Get().find("T: "), std::string::npos);
  if (c.async != nullptr) {
    EXPECT_EQ(files_.backends,
              std::set<std::string>{c.async == std::string("threads") ? "threads" : "io_uring"});
  }
}

// Each test on its own, the queued one through both backends.
const std::vector<RealCase> EACH_TEST = {
    RealCase{"Sequential", BenchWorkerSequential, {0, 1}, nullptr},
    RealCase{"Random512KB", BenchWorkerRandom512KB, {2, 3}, nullptr},
    RealCase{"Random4KB", BenchWorkerRandom4KB, {4, 5}, nullptr},
    RealCase{"QueuedUring", BenchWorkerRandom4KB32QD, {6, 7}, "uring"},
    RealCase{"QueuedThreads", BenchWorkerRandom4KB32QD, {6, 7}, "threads"},
};

std::vector<RealCase> EachTestAndAll() {
  std::vector<RealCase> cases = EACH_TEST;
  cases.push_back(RealCase{"All", BenchWorkerAll, {0, 1, 2, 3, 4, 5, 6, 7}, nullptr});
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<RealCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Real, RealEngineTest, ::testing::ValuesIn(EachTestAndAll()), CaseName);

TEST_F(RealEngineTest, ReadOnlyFolderFailsCleanly) {
  if (geteuid() == 0) {
    // root writes everywhere; a missing drive shows the same clean failure.
    locator_ = std::make_unique<OneFolderLocator>((folder_ / "gone").string());
    SetEngineServices({&files_, nullptr, locator_.get(), 150, "vqx"});
  } else {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const auto before = Listing(folder_);
  TimedWindow window;
  BenchmarkContext context;
  context.window = &window;
  context.testDrive = "T";
  context.testSizeText = "8";
  context.msgDiskCreateFileError.Set("create error");
  context.running.store(1);
  BenchWorkerSequential(&context);
  fs::permissions(folder_, fs::perms::owner_all);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].substr(0, window.boxes[0].find('\n')), "create error");
  EXPECT_EQ(Listing(folder_), before);
  EXPECT_EQ(window.messages.back().id, WM_BENCH_DONE);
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
    locator_ = std::make_unique<OneFolderLocator>(ext4_->path());
    EngineServices services;
    services.files = &files_;
    services.drives = locator_.get();
    services.passLengthMs = 150;
    SetEngineServices(services);
    before_ = Listing(ext4_->path());
    ForTestDrive(context_, window_, "16");
  }
  void TearDown() override {
    SetEngineServices(EngineServices{});
    unsetenv("VQX_ASYNC");
  }

  void Run(const RealCase& c, IoMode mode) {
    if (c.async != nullptr) setenv("VQX_ASYNC", c.async, 1);
    context_.ioMode.store(mode);
    context_.running.store(1);
    EXPECT_EQ(c.entry(&context_), 0u);
    window_.Join();
    EXPECT_TRUE(window_.boxes.empty()) << window_.boxes.front();
    EXPECT_EQ(Listing(ext4_->path()), before_);
  }

  static testing::LoopExt4* ext4_;
  BackendNotingFiles files_;
  std::unique_ptr<OneFolderLocator> locator_;
  std::set<std::string> before_;
  TimedWindow window_;
  BenchmarkContext context_;
};
testing::LoopExt4* DriveShareTest::ext4_ = nullptr;

TEST_P(DriveShareTest, DirectReadsComeFromTheDriveWithEveryByte) {
  const RealCase& c = GetParam();
  if (c.async != nullptr && std::string(c.async) == "uring" &&
      !platform::linux_detail::UringAvailable()) {
    GTEST_SKIP() << "io_uring is refused here";
  }
  Run(c, IO_MODE_DIRECT);
  for (const int i : c.scores) {
    EXPECT_GT(context_.score[i].load(), 0.0) << SCORE_NAMES[i];
    const auto percent = SharePercent(context_.driveShare.Get(i));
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
  Run(EACH_TEST.front(), IO_MODE_CACHED);
  const auto percent = SharePercent(context_.driveShare.Get(0));
  ASSERT_TRUE(percent.has_value());
  EXPECT_LE(*percent, 10.0);
  EXPECT_TRUE(MostlyFromMemory(context_.driveShare.Get(0)));
}

TEST(DirectRefusal, AFolderInMemoryRefusesDirectRunsAndKeepsNothing) {
  struct statfs fs {};
  if (statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs";
  char pattern[] = "/dev/shm/vqx-engine-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  OneFolderLocator locator(pattern);
  EngineServices services;
  services.drives = &locator;
  services.passLengthMs = 150;
  SetEngineServices(services);
  TimedWindow window;
  BenchmarkContext context;
  ForTestDrive(context, window, "8");
  context.msgDirectIoError.Set("This drive does not support direct I/O.");
  context.ioMode.store(IO_MODE_DIRECT);
  context.running.store(1);
  BenchWorkerAll(&context);
  window.Join();
  SetEngineServices(EngineServices{});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0],
            "This drive does not support direct I/O.\n"
            "The file system keeps its files in memory: T: " +
                std::string(pattern))
      << window.boxes[0];
  EXPECT_EQ(window.messages.back().id, WM_BENCH_DONE);
  EXPECT_EQ(rmdir(pattern), 0) << "the run left something in the folder";
}

}  // namespace
}  // namespace vqx::bench
