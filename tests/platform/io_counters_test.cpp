// The storage counters: the kernel's texts, the block device under a folder,
// and that transfers done by the queued backends' helpers count for the process.
#include "platform/io_counters.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <linux/magic.h>

#include <string>
#include <vector>

#include "platform/file_service.h"
#include "platform/linux/async_backends.h"
#include "platform/linux/io_counters.h"
#include "temp_dir.h"

namespace vqx::platform {
namespace {

using linux_detail::ParseDiskStats;
using linux_detail::ParseProcIo;

// The counters of the file system a folder is on, as a run finds them.
std::unique_ptr<IoCounterWatch> WatchFolder(const std::string& folder) {
  return SystemIoCounters().Watch(FileSystemOf(folder).value_or(FileSystemId{}));
}

TEST(IoCounterTexts, ProcIoGivesTheStorageLayerCountersOnly) {
  const auto io = ParseProcIo(
      "rchar: 9000\nwchar: 8000\nsyscr: 3\nsyscw: 2\nread_bytes: 4096\nwrite_bytes: "
      "18446744073709551615\ncancelled_write_bytes: 512\n");
  EXPECT_EQ(io.readBytes, 4096u);
  EXPECT_EQ(io.writeBytes, 18446744073709551615u);
  // A kernel without task I/O accounting has no such lines; a mangled value is no value.
  EXPECT_EQ(ParseProcIo("rchar: 9000\nwchar: 8000\n").readBytes, std::nullopt);
  EXPECT_EQ(ParseProcIo("read_bytes: 12x\nwrite_bytes:\n").readBytes, std::nullopt);
  EXPECT_EQ(ParseProcIo("read_bytes: 12x\nwrite_bytes:\n").writeBytes, std::nullopt);
  EXPECT_EQ(ParseProcIo("").writeBytes, std::nullopt);
}

TEST(IoCounterTexts, DiskStatsGivesTheSectorsOfExactlyThatDevice) {
  const char* stats =
      "   7       0 loop0 11 0 22 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      " 259       0 nvme0n1 5000 10 800000 900 6000 20 1200000 700 0 100 1600 0 0 0 0 0 0\n"
      " 259       1 nvme0n1p1 40 0 3000 10 5 0 16 1 0 10 11 0 0 0 0\n"  // older kernel: 14
      "   8      16 sdb 1 2 3 4 5 6\n";                                 // cut line
  const auto whole = ParseDiskStats(stats, 259, 0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->read, 800000u);
  EXPECT_EQ(whole->written, 1200000u);
  const auto part = ParseDiskStats(stats, 259, 1);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->read, 3000u);
  EXPECT_EQ(part->written, 16u);
  EXPECT_EQ(ParseDiskStats(stats, 7, 0)->read, 22u);
  EXPECT_EQ(ParseDiskStats(stats, 8, 16), std::nullopt);
  EXPECT_EQ(ParseDiskStats(stats, 25, 90), std::nullopt);  // "259 0" is not "25 90"
  EXPECT_EQ(ParseDiskStats(stats, 259, 2), std::nullopt);
}

// A /proc of the test's own: self/io and diskstats as given.
struct FakeProc {
  testing::TempDir dir;
  FakeProc() { mkdir((dir / "self").c_str(), 0755); }
  void Set(const std::string& io, const std::string& diskstats) const {
    ASSERT_TRUE(testing::WriteWholeFile(dir / "self/io", io.data(), io.size()));
    ASSERT_TRUE(testing::WriteWholeFile(dir / "diskstats", diskstats.data(), diskstats.size()));
  }
};

TEST(IoCounterWatch, DiskStatsSectorsAreHalfKilobytesOnEveryDeviceOfTheFileSystem) {
  FakeProc proc;
  // A 4Kn drive (259:0) still counts 512-byte sectors; btrfs's second device (8:16) adds up.
  proc.Set("read_bytes: 999999999\nwrite_bytes: 999999999\n",
           " 259 0 nvme0n1 10 0 2000 0 20 0 8 0 0 0 0\n   8 16 sdb 1 0 6 0 2 0 10 0 0 0 0\n");
  const auto watch = linux_detail::WatchDevices({{259, 0}, {8, 16}}, proc.dir.path());
  ASSERT_TRUE(watch->HasBlockDevice());
  const IoCounterSample sample = watch->Sample();
  EXPECT_EQ(sample.deviceReadBytes, (2000u + 6u) * 512u);
  EXPECT_EQ(sample.deviceWriteBytes, (8u + 10u) * 512u);
  EXPECT_EQ(sample.processReadBytes, 999999999u);

  // One device without its line: the file system's count is unknown, not a part of it.
  proc.Set("read_bytes: 1\nwrite_bytes: 1\n", " 259 0 nvme0n1 10 0 2000 0 20 0 8 0 0 0 0\n");
  EXPECT_EQ(watch->Sample().deviceReadBytes, std::nullopt);
  EXPECT_EQ(watch->Sample().processReadBytes, 1u);
  EXPECT_FALSE(linux_detail::WatchDevices({}, proc.dir.path())->HasBlockDevice());
}

bool OnTmpfs(const std::string& path) {
  struct statfs fs {};
  return statfs(path.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

TEST(IoCounterWatch, AFolderInMemoryHasNoDriveToCount) {
  if (!OnTmpfs("/dev/shm")) GTEST_SKIP() << "/dev/shm is not a tmpfs here";
  const auto watch = WatchFolder("/dev/shm");
  EXPECT_FALSE(watch->HasBlockDevice());
  const IoCounterSample sample = watch->Sample();
  EXPECT_EQ(sample.deviceReadBytes, std::nullopt);
  EXPECT_EQ(sample.deviceWriteBytes, std::nullopt);
  EXPECT_TRUE(sample.processReadBytes.has_value()) << "/proc/self/io unreadable";
}

TEST(IoCounterWatch, AFolderOnABlockDeviceIsCountedByThatDevice) {
  testing::TempDir dir;
  struct stat st {};
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  if (major(st.st_dev) == 0) GTEST_SKIP() << "the temporary folder's file system numbers itself";
  const auto watch = WatchFolder(dir.path());
  EXPECT_TRUE(watch->HasBlockDevice());
  EXPECT_TRUE(watch->Sample().deviceReadBytes.has_value());
  EXPECT_FALSE(SystemIoCounters().Watch(FileSystemId{})->HasBlockDevice());
}

// Direct reads always reach the storage layer, so the process's counter must
// grow by at least what they moved, whichever thread the backend issues them on.
class QueuedCounting : public ::testing::TestWithParam<const char*> {};

uint32_t g_done = 0;
void CountDone(const Status& result, uint32_t, AsyncRequest*) {
  if (result) ++g_done;
}

TEST_P(QueuedCounting, TransfersOfTheBackendsHelpersCountForTheProcess) {
  const bool uring = std::string(GetParam()) == "io_uring";
  if (uring && !linux_detail::UringAvailable()) GTEST_SKIP() << "io_uring is refused here";
  testing::TempDir dir;
  std::vector<char> bytes(64 * 4096, 'q');
  ASSERT_TRUE(testing::WriteWholeFile(dir / "f", bytes.data(), bytes.size()));
  if (!testing::TakesDirectIo(dir.path())) {
    GTEST_SKIP() << "the temporary folder does not take direct I/O";
  }
  auto file = uring ? linux_detail::OpenUringFile(dir / "f", nullptr, IoMode::Direct)
                    : linux_detail::OpenThreadPoolFile(dir / "f", IoMode::Direct);
  ASSERT_NE(file, nullptr);
  // A block of its own for each direct read in flight: a file system that
  // checksums its data (btrfs) checks each block in these pages.
  constexpr std::size_t kBufferBytes = 64 * 4096;
  void* buffer =
      mmap(nullptr, kBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(buffer, MAP_FAILED);
  const auto watch = WatchFolder(dir.path());
  const IoCounterSample before = watch->Sample();
  std::vector<AsyncRequest> requests(64);
  g_done = 0;
  for (uint32_t i = 0; i < 64; ++i) {
    requests[i].offset = i * 4096ull;
    ASSERT_TRUE(file->SubmitRead(static_cast<char*>(buffer) + i * 4096, 4096, &requests[i],
                                 &CountDone));
  }
  while (g_done < 64 && file->WaitAndComplete(5000)) {
  }
  ASSERT_EQ(g_done, 64u);
  (void)file->Close();
  const IoCounterSample after = watch->Sample();
  ASSERT_TRUE(before.processReadBytes && after.processReadBytes);
  EXPECT_GE(*after.processReadBytes - *before.processReadBytes, 64u * 4096u);
  munmap(buffer, kBufferBytes);
}

std::string BackendName(const ::testing::TestParamInfo<const char*>& param) {
  return param.param;
}

INSTANTIATE_TEST_SUITE_P(Backends, QueuedCounting, ::testing::Values("io_uring", "threads"),
                         BackendName);

}  // namespace
}  // namespace vqx::platform
