/*
 * Runs the real file service on temporary folders, while the tests use system calls of their own
 * to plant, swap, lock and inspect files behind its back. A run goes from CreateTestFolder to
 * CreateFile, the transfers, Close, perhaps Reopen, then DeleteFile and Remove; the file has to go
 * first, because a folder must be empty to be removed. Several tests check that a run acts on
 * nothing but the folder and file it made. The others cover positions, error reasons, left-over
 * folders, disk space and buffers.
 */
#include "platform/file_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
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
  // Goes through the descriptor numbers in order and answers for the lowest one whose link is
  // exactly `path`; numbers not in use fail in readlink and are passed over.
  for (int fd = 0; fd < 1024; ++fd) {
    char link[PATH_MAX] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminator. Reading one byte less than the zeroed array holds leaves a zero
    // at the end.
    const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
    if (n <= 0 || path != link) continue;
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string name;
    while (info >> name) {
      if (name == "flags:") {
        std::string octal;
        info >> octal;
        // fdinfo prints the flags in octal, so the base must be given.
        return std::stol(octal, nullptr, 8);
      }
    }
  }
  return std::nullopt;
}

class FileServiceTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // The run's folder "run" in the temporary folder.
  std::unique_ptr<TestFolder> MakeFolder(const std::string& name = "run") {
    // Without a file system id the folder is made wherever the path leads; the check against a
    // listed one has a test of its own.
    auto folder = Files().CreateTestFolder(dir_.path(), name, std::nullopt);
    // Does not end the calling test, so each caller checks the returned pointer before using it.
    EXPECT_TRUE(folder) << folder.error().message();
    return folder.Take();
  }

  TempDir dir_;
};

TEST_F(FileServiceTest, CreateFileMakesAPrivateFileThroughThePageCache) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->Path(), dir_ / "run");
  // Both hints must give the same flags: a hint may advise the cache but not bypass it. The second
  // round uses the same name again, so the first has to end with DeleteFile.
  for (AccessHint hint : {AccessHint::Sequential, AccessHint::Random}) {
    auto file = folder->CreateFile("t.tmp", hint);
    ASSERT_TRUE(file) << file.error().message();
    const std::string path = dir_ / "run/t.tmp";
    EXPECT_EQ(folder->FilePath(), path);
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
    // Destroys the open file without calling Close. The file's name stays, which the second create
    // below depends on.
    file.Take().reset();
    // The name exists now: a second create is refused, and says so.
    auto again = folder->CreateFile("t.tmp", hint);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), std::errc::file_exists);
    ASSERT_TRUE(folder->DeleteFile());
  }
  EXPECT_TRUE(folder->Remove());
  EXPECT_TRUE(dir_.List().empty());
}

TEST_F(FileServiceTest, TestFoldersArePrivateAndNeverReused) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto taken = Files().CreateTestFolder(dir_.path(), "run", std::nullopt);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), std::errc::file_exists);
  auto nowhere = Files().CreateTestFolder(dir_ / "no/such", "run", std::nullopt);
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), std::errc::no_such_file_or_directory);
  // Longer than the 255 bytes that a name may have on the usual Linux file systems.
  auto tooLong = Files().CreateTestFolder(dir_.path(), std::string(300, 'x'), std::nullopt);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error(), std::errc::filename_too_long);
  EXPECT_TRUE(folder->Remove());
  // A second Remove reports that the folder is gone and does not pass for a success.
  const Status twice = folder->Remove();
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), std::errc::no_such_file_or_directory);
}

TEST_F(FileServiceTest, NothingIsCreatedOffTheListedFileSystem) {
  const std::optional<FileSystemId> here = FileSystemOf(dir_.path());
  ASSERT_TRUE(here.has_value());
  EXPECT_NE(here->device, 0u);
  FileSystemId elsewhere = *here;
  // Differs in the device alone, so a refusal shows that this part is compared.
  elsewhere.device += 1;
  auto refused = Files().CreateTestFolder(dir_.path(), "run", elsewhere);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), TestFolderError::NotListedFileSystem);
  // The mount id is put to the test only where the system supplied one.
  if (here->mountId != 0) {
    FileSystemId otherMount = *here;
    otherMount.mountId += 1;
    EXPECT_FALSE(Files().CreateTestFolder(dir_.path(), "run", otherMount));
  }
  EXPECT_TRUE(dir_.List().empty());
  // The true id is accepted for the same name and place, so the refusals above came from the ids.
  auto made = Files().CreateTestFolder(dir_.path(), "run", here);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_TRUE(made->Remove());
}

TEST_F(FileServiceTest, APlantedSymlinkIsNeitherFollowedNorRemoved) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  ASSERT_TRUE(WriteWholeFile(dir_ / "target", "keep", 4));
  ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "run/t.tmp").c_str()), 0);
  // A link to nothing is the harder case: an open that creates without insisting on a new name
  // would make "nowhere" through it.
  ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), (dir_ / "run/d.tmp").c_str()), 0);
  EXPECT_FALSE(folder->CreateFile("t.tmp", AccessHint::Random));
  EXPECT_FALSE(folder->CreateFile("d.tmp", AccessHint::Random));
  EXPECT_FALSE(folder->Reopen(AccessHint::Random)) << "no file was created";
  // Both creates failed, so the folder has no file of its own to delete, and the links that bear
  // the names stay.
  EXPECT_FALSE(folder->DeleteFile());
  EXPECT_EQ(access((dir_ / "nowhere").c_str(), F_OK), -1) << "nothing created through the link";
  EXPECT_EQ(ReadWholeFile(dir_ / "target"), "keep");
}

TEST_F(FileServiceTest, AReplacedTestFileIsNeitherOpenedNorRemoved) {
  ASSERT_TRUE(WriteWholeFile(dir_ / "precious", "keep", 4));
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  // The returned file is destroyed at the end of this statement. What recognises the test file
  // later is therefore kept by the folder, not by an open file of the caller.
  ASSERT_TRUE(folder->CreateFile("t.tmp", AccessHint::Sequential));
  // A hard link to another file in the test file's place.
  ASSERT_EQ(unlink((dir_ / "run/t.tmp").c_str()), 0);
  // A hard link is an ordinary file, so refusing symbolic links would not catch it; what differs
  // is which file the name leads to.
  ASSERT_EQ(link((dir_ / "precious").c_str(), (dir_ / "run/t.tmp").c_str()), 0);
  auto file = folder->Reopen(AccessHint::Sequential);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), TestFolderError::Replaced);
  auto queued = folder->ReopenAsync();
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error(), TestFolderError::Replaced);
  const Status deleted = folder->DeleteFile();
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), TestFolderError::Replaced);
  // The refused deletion must leave the name in place, not just the contents of the file behind
  // it.
  EXPECT_EQ(ReadWholeFile(dir_ / "run/t.tmp"), "keep");
  EXPECT_EQ(ReadWholeFile(dir_ / "precious"), "keep");
}

TEST_F(FileServiceTest, ASwappedFolderKeepsTheRunOnItsOwnFile) {
  // Another folder holding a file of the test file's name.
  ASSERT_EQ(mkdir((dir_ / "other").c_str(), 0700), 0);
  ASSERT_TRUE(WriteWholeFile(dir_ / "other/t.tmp", "keep", 4));
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  {
    // Closed before the folder is swapped, so that Reopen has to find the file again.
    auto file = folder->CreateFile("t.tmp", AccessHint::Sequential);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("mine", 4));
    ASSERT_TRUE(file->Close());
  }
  // The run's folder renamed away, a symlink to the other folder in its place.
  ASSERT_EQ(rename((dir_ / "run").c_str(), (dir_ / "moved").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "other").c_str(), (dir_ / "run").c_str()), 0);
  // The old path now leads to other/t.tmp, which holds "keep". Reading "mine" shows that the file
  // is looked up in the folder the run made, wherever that is now, and not by its path.
  auto file = folder->Reopen(AccessHint::Sequential);
  ASSERT_TRUE(file) << file.error().message();
  char in[4] = {};
  ASSERT_TRUE(file->Read(in, 4));
  EXPECT_EQ(std::string(in, 4), "mine");
  ASSERT_TRUE(file->Close());
  auto queued = folder->ReopenAsync();
  ASSERT_TRUE(queued) << queued.error().message();
  ASSERT_TRUE(queued->Close());
  // Clean-up removes the run's own file where it is now, and not the link.
  EXPECT_TRUE(folder->DeleteFile());
  // The name "run" now belongs to a symlink, so Remove refuses it. The run's own folder stays
  // under its new name, empty.
  const Status removed = folder->Remove();
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), TestFolderError::Replaced);
  EXPECT_EQ(ReadWholeFile(dir_ / "other/t.tmp"), "keep");
  EXPECT_EQ(access((dir_ / "moved/t.tmp").c_str(), F_OK), -1);
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the other folder.
  EXPECT_EQ(lstat((dir_ / "run").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileServiceTest, TheTestFileIsLockedUntilItIsDeleted) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  auto file = folder->CreateFile("t.tmp", AccessHint::Sequential);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Close());  // the lock outlasts the pre-writing's descriptor
  // flock belongs to the opening, not to the process, so a second open in this same process meets
  // the lock just as another program would.
  const int other = open((dir_ / "run/t.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // LOCK_NB makes the attempt fail at once; without it the test would wait for a lock that it
  // holds itself.
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  const int folderFd = open((dir_ / "run").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folderFd, 0);
  EXPECT_EQ(flock(folderFd, LOCK_EX | LOCK_NB), -1) << "the folder is locked as well";
  ASSERT_TRUE(folder->DeleteFile());
  // This descriptor still refers to the deleted file, so its lock can be tried after the name is
  // gone.
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "released with the deletion";
  close(other);
  close(folderFd);
}

TEST_F(FileServiceTest, FailuresCarryTheSystemsReason) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  auto file = folder->CreateFile("t.tmp", AccessHint::Sequential);
  ASSERT_TRUE(file);
  char block[16] = {};
  // Read asks for a whole block. A new file has no bytes, and the end of a file sets no errno, so
  // the reason is one the service chooses.
  EXPECT_EQ(file->Read(block, 16).error(), std::errc::no_message_available)
      << "the end of the file before the block was full";
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(file->Write(block, 1).error(), std::errc::bad_file_descriptor);
  EXPECT_EQ(file->Close().error(), std::errc::bad_file_descriptor);
  // The name is gone altogether, which is reported as a missing file and not as Replaced.
  ASSERT_EQ(unlink((dir_ / "run/t.tmp").c_str()), 0);
  auto gone = folder->Reopen(AccessHint::Sequential);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(gone.error().message(), std::strerror(ENOENT));
}

TEST_F(FileServiceTest, WholeBlockTransfersAtAbsolutePositions) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  auto file = folder->CreateFile("t.tmp", AccessHint::Sequential);
  ASSERT_TRUE(file);
  std::vector<char> block(1 << 20);
  // The pattern repeats after 256 bytes, so a transfer that is off by less than that shows up. At
  // 12345 it starts with the value of byte 57 of a period, since 12345 = 48 * 256 + 57.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(file->Write(block.data(), static_cast<uint32_t>(block.size())));
  // Lands at 1048576 and makes the file 1052672 bytes long; had the position not moved, it would
  // have overwritten the start.
  ASSERT_TRUE(file->Write(block.data(), 4096));  // the position advanced
  ASSERT_TRUE(file->Flush());
  ASSERT_TRUE(file->Close());
  EXPECT_FALSE(file->Write(block.data(), 1)) << "closed";
  EXPECT_FALSE(file->Close());

  auto again = folder->Reopen(AccessHint::Random);
  ASSERT_TRUE(again);
  std::vector<char> in(4096);
  ASSERT_TRUE(again->Seek(block.size()));
  ASSERT_TRUE(again->Read(in.data(), 4096));
  EXPECT_EQ(memcmp(in.data(), block.data(), 4096), 0);
  ASSERT_TRUE(again->Seek(12345));
  ASSERT_TRUE(again->Read(in.data(), 100));
  EXPECT_EQ(memcmp(in.data(), block.data() + 12345, 100), 0);
  // A block that runs past the end of the file is a failure, not a short success.
  ASSERT_TRUE(again->Seek(block.size() + 4096 - 10));
  // Only 10 of the 4096 bytes asked for are left from here.
  EXPECT_FALSE(again->Read(in.data(), 4096));
  // File offsets are signed 64-bit numbers, so this value has to be refused; passed on as it is,
  // it would turn negative.
  EXPECT_FALSE(again->Seek(UINT64_MAX));
}

TEST_F(FileServiceTest, PositionedTransfersLeaveThePositionAlone) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  auto file = folder->CreateFile("t.tmp", AccessHint::Random);
  ASSERT_TRUE(file);
  std::vector<char> block(8192);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 13);
  ASSERT_TRUE(file->Write(block.data(), 8192));
  // Replaces the second half by data from 100 bytes further on. The pattern then starts with 100 *
  // 13 mod 256 = 20 where it had 0, so old and new contents cannot be confused.
  ASSERT_TRUE(file->WriteAt(block.data() + 100, 4096, 4096));
  std::vector<char> in(4096);
  ASSERT_TRUE(file->ReadAt(in.data(), 4096, 4096));
  EXPECT_EQ(memcmp(in.data(), block.data() + 100, 4096), 0);
  // The current position is still the end of the first write.
  ASSERT_TRUE(file->Write(block.data(), 10));
  // The ten bytes are found at 8192, right behind the first write, so neither WriteAt nor ReadAt
  // moved the position. The file is now 8202 bytes long.
  ASSERT_TRUE(file->ReadAt(in.data(), 10, 8192));
  EXPECT_EQ(memcmp(in.data(), block.data(), 10), 0);
  // Past the end, or beyond what a file offset can hold, is a failure.
  EXPECT_FALSE(file->ReadAt(in.data(), 4096, 8192 + 10 - 100));
  // The offset cannot be held by a signed 64-bit file offset, so the call has to fail however
  // small the block is.
  EXPECT_FALSE(file->ReadAt(in.data(), 1, UINT64_MAX));
  EXPECT_FALSE(file->WriteAt(in.data(), 1, UINT64_MAX));
}

TEST_F(FileServiceTest, AFileSizeLimitFailsTheWriteWithItsReason) {
  auto folder = MakeFolder();
  ASSERT_NE(folder, nullptr);
  auto file = folder->CreateFile("t.tmp", AccessHint::Sequential);
  ASSERT_TRUE(file);
  std::vector<char> block(64 * 1024, 'x');
  rlimit old{};
  // The limit applies to the whole process. It is lowered for the two writes alone and restored
  // before their results are checked, because a failed assertion returns at once.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process; ignored, it lets the write fail with an error
  // instead.
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  // The limit is 102400 bytes. The first block ends at 65536; of the second, 36864 bytes fit. The
  // system may report those as a short write, so Write has to try the rest to learn the reason.
  tight.rlim_cur = 100 * 1024;  // the second block only half fits
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const Status first = file->Write(block.data(), static_cast<uint32_t>(block.size()));
  const Status second = file->Write(block.data(), static_cast<uint32_t>(block.size()));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(first);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), std::errc::file_too_large);
}

// Leftovers of killed runs: only a folder that matches in every respect goes,
// and what is kept is kept whole.
struct LeftoverCase {
  const char* folder;
  // A name that ends in "/" is made as a subfolder instead.
  std::vector<const char*> files;  // created inside, each holding "x"
  bool old = false;                // the folder last changed ten minutes ago
  bool folderLocked = false;       // a live run holds the folder's lock ...
  bool fileLocked = false;         // ... or the first file's
  // The expected outcome; false unless a case says otherwise.
  bool removed = false;
};

TEST_F(FileServiceTest, RemovesOnlyAbandonedFoldersOfThePattern) {
  auto isFolder = [](std::string_view n) { return n.substr(0, 4) == "run-"; };
  // The name must be longer than the ending, so ".tmp" alone does not match.
  auto isFile = [](std::string_view n) { return n.size() > 4 && n.substr(n.size() - 4) == ".tmp"; };
  // A folder goes if its name matches, no lock is held and it contains exactly one regular file of
  // a matching name. An empty one goes only when it is old: run-empty-fresh stays, while
  // run-abandoned goes although it is just as new. A second file or a subfolder keeps the folder,
  // even if the names match.
  const std::vector<LeftoverCase> cases = {
      {"run-abandoned", {"a.tmp"}, false, false, false, true},
      {"run-abandoned-old", {"a.tmp"}, true, false, false, true},
      {"run-empty-old", {}, true, false, false, true},
      {"run-empty-fresh", {}, false, false, false, false},
      {"run-two", {"a.tmp", "b.tmp"}, true, false, false, false},
      {"run-plus-notes", {"a.tmp", "notes.txt"}, true, false, false, false},
      {"run-othername", {"notes.txt"}, true, false, false, false},
      {"run-subfolder", {"a.tmp", "sub/"}, true, false, false, false},
      {"run-only-subfolder", {"a.tmp/"}, true, false, false, false},
      // A live run: before its file exists, with its file, and each lock alone.
      {"run-live-empty", {}, true, true, false, false},
      {"run-live-folder-lock", {"a.tmp"}, true, true, false, false},
      {"run-live-file-lock", {"a.tmp"}, true, false, true, false},
      {"other", {"a.tmp"}, true, false, false, false},
      {"keep", {}, true, false, false, false},
  };
  std::vector<int> locks;
  for (const LeftoverCase& c : cases) {
    const std::string folder = dir_ / c.folder;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string name : c.files) {
      if (name.back() == '/') {
        ASSERT_EQ(mkdir((folder + "/" + name).c_str(), 0700), 0);
      } else {
        ASSERT_TRUE(WriteWholeFile(folder + "/" + name, "x", 1));
      }
    }
    // The descriptors are collected and stay open until the end of the test, because closing one
    // would release its lock.
    auto lock = [&locks](const std::string& path) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
      locks.push_back(fd);
    };
    if (c.folderLocked) lock(folder);
    if (c.fileLocked) lock(folder + "/" + c.files[0]);
    // The time is set last, since creating the files inside updates the folder's own time.
    if (c.old) {
      const timespec tenMinutesAgo{time(nullptr) - 600, 0};
      const timespec times[2] = {tenMinutesAgo, tenMinutesAgo};
      ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    }
  }
  // Symlinks, inside a folder of the pattern and in the place of one.
  ASSERT_TRUE(WriteWholeFile(dir_ / "keep.tmp", "x", 1));
  ASSERT_EQ(mkdir((dir_ / "run-linkinside").c_str(), 0700), 0);
  // The one entry has a matching name but is a link, so the folder does not count as holding a
  // single test file.
  ASSERT_EQ(symlink((dir_ / "keep.tmp").c_str(), (dir_ / "run-linkinside/a.tmp").c_str()), 0);
  // Points at "keep", a real and old empty folder from the table, which would look abandoned if
  // the link were followed.
  ASSERT_EQ(symlink((dir_ / "keep").c_str(), (dir_ / "run-link").c_str()), 0);

  const auto removed = Files().RemoveLeftoverFolders(dir_.path(), isFolder, isFile);

  std::vector<std::string> expected;
  for (const LeftoverCase& c : cases) {
    const std::string folder = dir_ / c.folder;
    if (c.removed) {
      expected.push_back(folder);
      EXPECT_NE(access(folder.c_str(), F_OK), 0) << c.folder << " was kept";
      continue;
    }
    for (const std::string name : c.files) {
      const std::string path = folder + "/" + name;
      if (name.back() == '/') {
        EXPECT_EQ(access(path.c_str(), F_OK), 0) << path << " is gone";
      } else {
        // The contents are checked and not just the folder, because emptying a folder that is then
        // kept would be a loss too.
        EXPECT_EQ(ReadWholeFile(path), "x") << path << " is gone";
      }
    }
    // For a case without files the loop above checks nothing, so the folder itself is looked for.
    if (c.files.empty()) {
      EXPECT_EQ(access(folder.c_str(), F_OK), 0) << c.folder << " is gone";
    }
  }
  // Sorted before the comparison, since a directory is not read in any promised order.
  std::vector<std::string> got = removed;
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(ReadWholeFile(dir_ / "keep.tmp"), "x");
  struct stat link {};
  EXPECT_EQ(lstat((dir_ / "run-link").c_str(), &link), 0);
  EXPECT_EQ(lstat((dir_ / "run-linkinside/a.tmp").c_str(), &link), 0);
  for (const int fd : locks) close(fd);
  // A parent folder that does not exist gives an empty list, not a failure.
  EXPECT_TRUE(Files().RemoveLeftoverFolders(dir_ / "missing", isFolder, isFile).empty());
}

// A run's own folder, from its creation on, is never taken for a leftover:
// not while it is empty, nor while it holds the test file.
TEST_F(FileServiceTest, ALiveRunsFolderIsNeverALeftover) {
  auto live = MakeFolder("run-live");
  ASSERT_TRUE(live);
  // Ten minutes old, so that age does not protect the folder.
  const timespec old[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "run-live").c_str(), old, 0), 0);
  // Accepts any name, so that the names do not protect it either: what remains is the lock the
  // live run holds.
  auto any = [](std::string_view) { return true; };
  EXPECT_TRUE(Files().RemoveLeftoverFolders(dir_.path(), any, any).empty());
  ASSERT_TRUE(live->CreateFile("a.tmp", AccessHint::Sequential));
  // Set again because creating the file made the folder's time new.
  ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "run-live").c_str(), old, 0), 0);
  EXPECT_TRUE(Files().RemoveLeftoverFolders(dir_.path(), any, any).empty());
  EXPECT_EQ(access((dir_ / "run-live/a.tmp").c_str(), F_OK), 0);
  EXPECT_TRUE(live->DeleteFile());
  EXPECT_TRUE(live->Remove());
}

// Two variants: a stranger's file in the caller's folder, and the caller's file in a stranger's
// folder. Each holds one file and the patterns accept any name, so ownership is what must keep
// them.
TEST_F(FileServiceTest, AnotherUsersLeftoverIsKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  ASSERT_EQ(mkdir((dir_ / "run-theirs").c_str(), 0700), 0);
  ASSERT_TRUE(WriteWholeFile(dir_ / "run-theirs/a.tmp", "x", 1));
  // Gives the file to an id other than root's, which takes root to do.
  ASSERT_EQ(chown((dir_ / "run-theirs/a.tmp").c_str(), 65534, 65534), 0);
  ASSERT_EQ(mkdir((dir_ / "run-foreign").c_str(), 0700), 0);
  ASSERT_TRUE(WriteWholeFile(dir_ / "run-foreign/a.tmp", "x", 1));
  ASSERT_EQ(chown((dir_ / "run-foreign").c_str(), 65534, 65534), 0);
  const auto removed = Files().RemoveLeftoverFolders(
      dir_.path(), [](std::string_view) { return true; }, [](std::string_view) { return true; });
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(dir_.List().size(), 2u);
}

TEST_F(FileServiceTest, DiskSpaceComesFromTheFileSystem) {
  const std::optional<DiskSpace> space = Files().QueryDiskSpace(dir_.path());
  ASSERT_TRUE(space.has_value());
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(dir_.path().c_str(), &vfs), 0);
  // f_blocks counts units of f_frsize, the fragment size, so f_bsize would give a wrong total
  // where the two differ.
  EXPECT_EQ(space->totalBytes, static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize);
  EXPECT_GE(space->totalBytes, space->freeBytes);
  EXPECT_GE(space->freeBytes, space->availableBytes);
  // What this user may write: root also writes the blocks kept back for it.
  const auto writable = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  // Other programs may write between the two queries, so the values may differ by up to 16 MiB.
  // The total does not change that way and is compared exactly.
  EXPECT_NEAR(static_cast<double>(space->availableBytes),
              static_cast<double>(writable) * static_cast<double>(vfs.f_frsize), 16.0 * 1048576);
  EXPECT_FALSE(Files().QueryDiskSpace(dir_ / "missing").has_value());
  auto folder = Files().CreateTestFolder(dir_.path(), "run", std::nullopt);
  ASSERT_TRUE(folder);
  // Asked through the open folder, the same file system must give the same total as when asked by
  // path.
  DiskSpace ofFolder;
  ASSERT_TRUE(folder->QueryDiskSpace(ofFolder));
  EXPECT_EQ(ofFolder.totalBytes, space->totalBytes);
  EXPECT_TRUE(folder->Remove());
}

TEST_F(FileServiceTest, BuffersArePageAlignedZeroedAndWritable) {
  const std::size_t size = 1 << 20;
  auto* block = static_cast<unsigned char*>(Files().AllocateBuffer(size));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), 0u);
  // The step is smaller than 4096, so each 4 KiB page is sampled at least once, at a changing
  // place in it. The last byte is not among the samples and is checked on its own.
  for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(block[size - 1], 0);
  // Writes to each byte up to the end, so a block shorter than promised or not writable would most
  // likely crash here.
  memset(block, 0xFF, size);
  // The size is handed back with the pointer, so a caller has to keep it for as long as the buffer
  // lives.
  Files().FreeBuffer(block, size);
  EXPECT_EQ(Files().AllocateBuffer(0), nullptr);
}

}  // namespace
}  // namespace vqx::platform
