#include "platform/file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <vector>

#include "temp_dir.h"

namespace vqx::platform {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

FileService& Files() {
  return SystemFileService();
}

// The open flags of this process's descriptor for `path`, from /proc/self/fdinfo.
std::optional<long> OpenFlagsOf(const std::string& path) {
  for (int fd = 0; fd < 1024; ++fd) {
    char link[PATH_MAX] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
    if (n <= 0 || path != link) continue;
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string name;
    while (info >> name) {
      if (name == "flags:") {
        std::string octal;
        info >> octal;
        return std::stol(octal, nullptr, 8);
      }
    }
  }
  return std::nullopt;
}

class FileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  TempDir dir_;
};

TEST_F(FileServiceTest, CreateNewMakesAPrivateFileThroughThePageCache) {
  const std::string path = dir_ / "t.tmp";
  for (AccessHint hint : {AccessHint::Sequential, AccessHint::Random}) {
    auto file = Files().Open(path, OpenMode::CreateNew, hint);
    ASSERT_NE(file, nullptr);
    const std::optional<long> flags = OpenFlagsOf(path);
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(*flags & O_DIRECT, 0);
    EXPECT_EQ(*flags & O_SYNC, 0);  // O_SYNC includes O_DSYNC's bit
    EXPECT_EQ(*flags & O_DSYNC, 0);
    EXPECT_NE(*flags & O_CLOEXEC, 0);
    EXPECT_EQ(*flags & O_ACCMODE, O_RDWR);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file.reset();
    // The name exists now: a second CreateNew is refused.
    EXPECT_EQ(Files().Open(path, OpenMode::CreateNew, hint), nullptr);
    ASSERT_TRUE(Files().DeleteFile(path));
  }
}

TEST_F(FileServiceTest, NeitherModeFollowsASymlink) {
  ASSERT_TRUE(WriteWholeFile(dir_ / "target", "keep", 4));
  ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "link").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), (dir_ / "dangling").c_str()), 0);
  EXPECT_EQ(Files().Open(dir_ / "link", OpenMode::OpenExisting, AccessHint::Random), nullptr);
  EXPECT_EQ(Files().Open(dir_ / "link", OpenMode::CreateNew, AccessHint::Random), nullptr);
  EXPECT_EQ(Files().Open(dir_ / "dangling", OpenMode::CreateNew, AccessHint::Random), nullptr);
  EXPECT_EQ(access((dir_ / "nowhere").c_str(), F_OK), -1) << "nothing created through the link";
  EXPECT_EQ(ReadWholeFile(dir_ / "target"), "keep");
}

TEST_F(FileServiceTest, OpenExistingRefusesAnythingButARegularFile) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir_ / "folder").c_str(), 0700), 0);
  for (const char* name : {"fifo", "folder", "missing"}) {
    EXPECT_EQ(Files().Open(dir_ / name, OpenMode::OpenExisting, AccessHint::Random), nullptr)
        << name;
  }
  EXPECT_EQ(Files().Open("/dev/null", OpenMode::OpenExisting, AccessHint::Random), nullptr);
}

TEST_F(FileServiceTest, WholeBlockTransfersAtAbsolutePositions) {
  const std::string path = dir_ / "t.tmp";
  auto file = Files().Open(path, OpenMode::CreateNew, AccessHint::Sequential);
  ASSERT_NE(file, nullptr);
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(file->Write(block.data(), static_cast<uint32_t>(block.size())));
  ASSERT_TRUE(file->Write(block.data(), 4096));  // the position advanced
  ASSERT_TRUE(file->Flush());
  ASSERT_TRUE(file->Close());
  EXPECT_FALSE(file->Write(block.data(), 1)) << "closed";
  EXPECT_FALSE(file->Close());

  auto again = Files().Open(path, OpenMode::OpenExisting, AccessHint::Random);
  ASSERT_NE(again, nullptr);
  std::vector<char> in(4096);
  ASSERT_TRUE(again->Seek(block.size()));
  ASSERT_TRUE(again->Read(in.data(), 4096));
  EXPECT_EQ(memcmp(in.data(), block.data(), 4096), 0);
  ASSERT_TRUE(again->Seek(12345));
  ASSERT_TRUE(again->Read(in.data(), 100));
  EXPECT_EQ(memcmp(in.data(), block.data() + 12345, 100), 0);
  // A block that runs past the end of the file is a failure, not a short success.
  ASSERT_TRUE(again->Seek(block.size() + 4096 - 10));
  EXPECT_FALSE(again->Read(in.data(), 4096));
  EXPECT_FALSE(again->Seek(UINT64_MAX));
}

TEST_F(FileServiceTest, PositionedTransfersLeaveThePositionAlone) {
  const std::string path = dir_ / "t.tmp";
  auto file = Files().Open(path, OpenMode::CreateNew, AccessHint::Random);
  ASSERT_NE(file, nullptr);
  std::vector<char> block(8192);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 13);
  ASSERT_TRUE(file->Write(block.data(), 8192));
  ASSERT_TRUE(file->WriteAt(block.data() + 100, 4096, 4096));
  std::vector<char> in(4096);
  ASSERT_TRUE(file->ReadAt(in.data(), 4096, 4096));
  EXPECT_EQ(memcmp(in.data(), block.data() + 100, 4096), 0);
  // The current position is still the end of the first write.
  ASSERT_TRUE(file->Write(block.data(), 10));
  ASSERT_TRUE(file->ReadAt(in.data(), 10, 8192));
  EXPECT_EQ(memcmp(in.data(), block.data(), 10), 0);
  // Past the end, or beyond what a file offset can hold, is a failure.
  EXPECT_FALSE(file->ReadAt(in.data(), 4096, 8192 + 10 - 100));
  EXPECT_FALSE(file->ReadAt(in.data(), 1, UINT64_MAX));
  EXPECT_FALSE(file->WriteAt(in.data(), 1, UINT64_MAX));
}

TEST_F(FileServiceTest, AFullDiskFailsTheWrite) {
  const std::string path = dir_ / "t.tmp";
  auto file = Files().Open(path, OpenMode::CreateNew, AccessHint::Sequential);
  ASSERT_NE(file, nullptr);
  std::vector<char> block(64 * 1024, 'x');
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 100 * 1024;  // the second block only half fits
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool first = file->Write(block.data(), static_cast<uint32_t>(block.size()));
  const bool second = file->Write(block.data(), static_cast<uint32_t>(block.size()));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
}

TEST_F(FileServiceTest, DirectoriesAreCreatedExclusively) {
  const std::string path = dir_ / "run";
  EXPECT_EQ(Files().CreateDirectory(path), CreateDirResult::Created);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Files().CreateDirectory(path), CreateDirResult::Exists);
  EXPECT_EQ(Files().CreateDirectory(dir_ / "no/such/parent"), CreateDirResult::Failed);
  EXPECT_TRUE(Files().RemoveDirectory(path));
  EXPECT_FALSE(Files().RemoveDirectory(path));
  EXPECT_FALSE(Files().DeleteFile(dir_ / "missing"));
}

TEST_F(FileServiceTest, DiskSpaceComesFromTheFileSystem) {
  const std::optional<DiskSpace> space = Files().QueryDiskSpace(dir_.path());
  ASSERT_TRUE(space.has_value());
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(dir_.path().c_str(), &vfs), 0);
  EXPECT_EQ(space->totalBytes, static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize);
  EXPECT_GE(space->totalBytes, space->freeBytes);
  EXPECT_GE(space->freeBytes, space->availableBytes);
  EXPECT_FALSE(Files().QueryDiskSpace(dir_ / "missing").has_value());
}

TEST_F(FileServiceTest, BuffersArePageAlignedZeroedAndWritable) {
  const std::size_t size = 1 << 20;
  auto* block = static_cast<unsigned char*>(Files().AllocateBuffer(size));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), 0u);
  for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(block[size - 1], 0);
  memset(block, 0xFF, size);
  Files().FreeBuffer(block, size);
  EXPECT_EQ(Files().AllocateBuffer(0), nullptr);
}

}  // namespace
}  // namespace vqx::platform
