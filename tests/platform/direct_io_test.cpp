// Direct I/O on this machine: which folders take it, that the check leaves
// nothing behind, and that every kind of open really goes past the cache.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <linux/magic.h>

#include <climits>

#include <cstring>
#include <vector>

#include "platform/file_service.h"
#include "platform/linux/async_backends.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

// The test's own look at the folder, independent of the code under test.
bool TakesODirect(const std::string& folder) {
  const std::string path = folder + "/raw-probe";
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  void* block = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool ok = pwrite(fd, block, 4096, 0) == 4096;
  munmap(block, 4096);
  close(fd);
  unlink(path.c_str());
  struct statfs fs {};
  return ok && statfs(folder.c_str(), &fs) == 0 && fs.f_type != TMPFS_MAGIC;
}

// The check of a run's folder, which must be removable afterwards.
Status CheckFolder(const std::string& location, DirectIoFacts& facts, bool* removed) {
  auto folder = SystemFileService().CreateTestFolder(location, "run", std::nullopt);
  if (!folder) return Status(folder.error());
  const Status support = folder->CheckDirectIo(4096, facts);
  *removed = static_cast<bool>(folder->Remove());
  return support;
}

TEST(DirectIoCheck, AFolderThatTakesDirectTransfersPassesAndKeepsNoProbe) {
  testing::TempDir dir;
  if (!TakesODirect(dir.path())) GTEST_SKIP() << "the temporary folder does not take O_DIRECT";
  DirectIoFacts facts;
  bool removed = false;
  const Status support = CheckFolder(dir.path(), facts, &removed);
  EXPECT_TRUE(support) << support.error().message();
  EXPECT_FALSE(facts.inMemory);
  EXPECT_TRUE(removed) << "the check left something in the folder";
  EXPECT_TRUE(dir.List().empty());
}

TEST(DirectIoCheck, AFolderInMemoryIsRefusedWhateverTheKernelLetsThrough) {
  struct statfs fs {};
  if (statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs";
  char pattern[] = "/dev/shm/vqx-direct-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  DirectIoFacts facts;
  bool removed = false;
  const Status support = CheckFolder(pattern, facts, &removed);
  EXPECT_FALSE(support);
  EXPECT_TRUE(facts.inMemory);
  EXPECT_TRUE(removed);
  EXPECT_EQ(rmdir(pattern), 0) << "the check left something in the folder";
}

TEST(DirectIoCheck, AFolderThatIsGoneIsRefusedWithItsCause) {
  testing::TempDir dir;
  auto folder = SystemFileService().CreateTestFolder(dir.path(), "run", std::nullopt);
  ASSERT_TRUE(folder);
  ASSERT_EQ(rmdir((dir / "run").c_str()), 0);
  DirectIoFacts facts;
  const Status support = folder->CheckDirectIo(4096, facts);
  EXPECT_EQ(support.error(), std::errc::no_such_file_or_directory);
}

// A location whose path with the run's folder and file is longer than the
// kernel takes: the check goes by the open folder and works as anywhere.
TEST(DirectIoCheck, AFolderBeyondThePathLimitIsCheckedAsAnyOther) {
  testing::TempDir dir;
  if (!TakesODirect(dir.path())) GTEST_SKIP() << "the temporary folder does not take O_DIRECT";
  // The longest path that still names a folder: its "/run" does not.
  const std::string location = testing::MakeDeepFolder(dir.path(), PATH_MAX - 2);
  ASSERT_FALSE(location.empty());
  DirectIoFacts facts;
  bool removed = false;
  const Status support = CheckFolder(location, facts, &removed);
  EXPECT_TRUE(support) << support.error().message();
  EXPECT_TRUE(removed);
}

// Memory one byte past a page boundary: a direct transfer refuses it, a cached
// one does not. Every open goes the engine's way, through the run's folder;
// the queued ones through each backend in turn.
class DirectOpens : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!TakesODirect(dir_.path())) GTEST_SKIP() << "the temporary folder does not take O_DIRECT";
    if (Kind() == "io_uring" && !linux_detail::UringAvailable()) GTEST_SKIP() << "no io_uring";
    if (Kind() != "sync") setenv("VQX_ASYNC", Kind() == "io_uring" ? "uring" : "threads", 1);
    auto folder = SystemFileService().CreateTestFolder(dir_.path(), "run", std::nullopt);
    ASSERT_TRUE(folder) << folder.error().message();
    folder_ = folder.Take();
    pages_ = static_cast<char*>(
        mmap(nullptr, 2 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages_, MAP_FAILED);
    std::memset(pages_, 'd', 2 * 4096);
    auto file = folder_->CreateFile("f", AccessHint::Sequential, IoMode::Direct);
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_TRUE(file->Write(pages_, 2 * 4096));
    ASSERT_TRUE(file->Close());
    std::memset(pages_, 0, 2 * 4096);
  }
  void TearDown() override {
    unsetenv("VQX_ASYNC");
    if (folder_) {
      (void)folder_->DeleteFile();
      (void)folder_->Remove();
    }
    if (pages_ != nullptr && pages_ != MAP_FAILED) munmap(pages_, 2 * 4096);
  }
  std::string Kind() const { return GetParam(); }

  static void Done(const Status& result, uint32_t bytes, AsyncRequest* request) {
    *static_cast<int64_t*>(request->user) =
        result ? static_cast<int64_t>(bytes) : -static_cast<int64_t>(result.error().value());
  }

  // Bytes read into `at`, or minus the error code.
  int64_t ReadOne(IoMode io, char* at) {
    if (Kind() == "sync") {
      auto file = folder_->Reopen(AccessHint::Random, io);
      if (!file) return -file.error().value();
      const Status read = file->ReadAt(at, 4096, 4096);
      return read ? 4096 : -read.error().value();
    }
    auto file = folder_->ReopenAsync(io);
    if (!file) return -file.error().value();
    int64_t result = 0;
    AsyncRequest request;
    request.offset = 4096;
    request.user = &result;
    if (const Status submitted = file->SubmitRead(at, 4096, &request, &Done); !submitted) {
      return -submitted.error().value();
    }
    while (result == 0 && file->WaitAndComplete(5000)) {
    }
    (void)file->Close();
    return result;
  }

  testing::TempDir dir_;
  std::unique_ptr<TestFolder> folder_;
  char* pages_ = nullptr;
};

TEST_P(DirectOpens, DirectModeReachesTheOpenAndCachedModeDoesNot) {
  EXPECT_EQ(ReadOne(IoMode::Direct, pages_), 4096) << "page-aligned memory";
  EXPECT_EQ(pages_[0], 'd') << "the direct write did not reach the file";
  EXPECT_EQ(ReadOne(IoMode::Direct, pages_ + 1), -EINVAL) << "the open was not direct";
  EXPECT_EQ(ReadOne(IoMode::Cached, pages_ + 1), 4096) << "the cached open went direct";
}

std::string KindName(const ::testing::TestParamInfo<const char*>& param) {
  return param.param;
}

INSTANTIATE_TEST_SUITE_P(Opens, DirectOpens, ::testing::Values("sync", "io_uring", "threads"),
                         KindName);

}  // namespace
}  // namespace vqx::platform
