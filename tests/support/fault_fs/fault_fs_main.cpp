// vqx-fault-fs: a FUSE file system for the tests that passes through to a
// folder and fails, shortens or holds operations on demand.
//
//   vqx-fault-fs SOURCE MOUNTPOINT [--ready-fd N]
//
// Commands are written, one a line, into the hidden file "/.vqx-fault" at the
// root of the mount (it is not listed); each takes effect before the write
// returns. Reading that file tells what was seen and what is held. OP is one
// of read, write, fsync, flush (every close) or release (the last close);
// counts start at the command, and count the requests the kernel sends,
// which splits large transfers.
//
//   fail OP N [ERRNO]       the N-th OP fails with ERRNO (EIO by default)
//   enospc BYTES            writes beyond BYTES more bytes fail with ENOSPC
//   short-read BYTES        every read returns at most BYTES
//   truncate-at-read N SIZE the file is cut to SIZE bytes before its N-th read
//   hold OP N               the N-th OP waits until "release" (or until the
//                           kernel interrupts it: a fatal signal of its caller)
//   stall OP N              the N-th OP waits until "release" only, as a drive
//                           that does not answer: its caller sleeps in the
//                           kernel (state D), and a killed process stays until then
//   release                 lets every held operation go on
//   reset                   forgets every rule
//
// Every file is opened with direct_io, so each read and write reaches this
// process and its result reaches the program: the kernel would otherwise
// serve reads from its cache and retry a failed buffered read.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* CONTROL_NAME = "/.vqx-fault";
constexpr uint64_t CONTROL_FH = UINT64_MAX;

enum Op { READ, WRITE, FSYNC, FLUSH, RELEASE, OP_COUNT };
const char* const OP_NAMES[OP_COUNT] = {"read", "write", "fsync", "flush", "release"};

enum class Action { Fail, Hold, Stall, TruncateAtRead };

struct Rule {
  Op op = READ;
  Action action = Action::Fail;
  uint64_t nth = 0;
  uint64_t seen = 0;
  int error = EIO;
  uint64_t size = 0;  // truncate-at-read
};

struct State {
  int source = -1;  // the folder passed through to
  std::mutex mutex;
  std::vector<Rule> rules;
  bool limitWrites = false;
  uint64_t writeRoom = 0;
  uint64_t shortRead = 0;  // 0: reads are whole
  uint64_t counts[OP_COUNT] = {};
  uint64_t writtenBytes = 0;
  unsigned held = 0;
  uint64_t releases = 0;      // "release" commands so far; a hold ends when this moves
  uint64_t releasesSeen = 0;  // releases whose holds are known to be let go
  int readyFd = -1;
};

State state;

// The path below the source folder for a FUSE path ("/" is ".").
std::string Rel(const char* path) {
  return path[1] == '\0' ? std::string(".") : std::string(path + 1);
}

// An unlinked file that is still open has no path (hard_remove, below).
bool IsControl(const char* path) {
  return path != nullptr && strcmp(path, CONTROL_NAME) == 0;
}

// What the rules say about one operation: 0 to go on, or a negative errno.
// Holds wait here, outside the lock, for a release or the kernel's interrupt.
int Check(Op op, int fd = -1) {
  std::unique_lock lock(state.mutex);
  ++state.counts[op];
  bool hold = false;
  bool interruptible = true;
  int result = 0;
  for (Rule& rule : state.rules) {
    if (rule.op != op || rule.seen >= rule.nth) continue;
    if (++rule.seen != rule.nth) continue;
    switch (rule.action) {
      case Action::Fail:
        result = -rule.error;
        break;
      case Action::Hold:
        hold = true;
        break;
      case Action::Stall:
        hold = true;
        interruptible = false;
        break;
      case Action::TruncateAtRead:
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(rule.size)) != 0) result = -errno;
        break;
    }
  }
  if (!hold) return result;
  ++state.held;
  const uint64_t releasesBefore = state.releases;
  lock.unlock();
  for (;;) {
    {
      std::lock_guard again(state.mutex);
      if (state.releases != releasesBefore) break;
    }
    if (interruptible && fuse_interrupted() != 0) {
      std::lock_guard again(state.mutex);
      --state.held;
      return -EINTR;
    }
    const timespec tick{0, 10 * 1000 * 1000};
    nanosleep(&tick, nullptr);
  }
  std::lock_guard again(state.mutex);
  --state.held;
  return result;
}

std::string StatusText() {
  std::lock_guard lock(state.mutex);
  std::ostringstream out;
  out << "held " << state.held << '\n';
  for (int op = 0; op < OP_COUNT; ++op) out << OP_NAMES[op] << ' ' << state.counts[op] << '\n';
  out << "written " << state.writtenBytes << '\n';
  return out.str();
}

bool ParseOp(const std::string& name, Op& op) {
  for (int i = 0; i < OP_COUNT; ++i) {
    if (name == OP_NAMES[i]) {
      op = static_cast<Op>(i);
      return true;
    }
  }
  return false;
}

// One command line; false when it is not understood.
bool Command(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word)) return true;  // blank
  std::lock_guard lock(state.mutex);
  if (word == "release") {
    ++state.releases;
    return true;
  }
  if (word == "reset") {
    state.rules.clear();
    state.limitWrites = false;
    state.shortRead = 0;
    ++state.releases;
    return true;
  }
  if (word == "enospc") {
    uint64_t bytes = 0;
    if (!(in >> bytes)) return false;
    state.limitWrites = true;
    state.writeRoom = bytes;
    return true;
  }
  if (word == "short-read") {
    uint64_t bytes = 0;
    if (!(in >> bytes)) return false;
    state.shortRead = bytes;
    return true;
  }
  Rule rule;
  if (word == "truncate-at-read") {
    rule.op = READ;
    rule.action = Action::TruncateAtRead;
    if (!(in >> rule.nth >> rule.size) || rule.nth == 0) return false;
    state.rules.push_back(rule);
    return true;
  }
  std::string opName;
  if (word == "fail") {
    rule.action = Action::Fail;
  } else if (word == "hold") {
    rule.action = Action::Hold;
  } else if (word == "stall") {
    rule.action = Action::Stall;
  } else {
    return false;
  }
  if (!(in >> opName >> rule.nth) || !ParseOp(opName, rule.op) || rule.nth == 0) return false;
  int error = 0;
  if (in >> error) rule.error = error;
  state.rules.push_back(rule);
  return true;
}

// A release takes effect before its command returns: the held operations
// have gone on (or, should one not, two seconds have passed).
void WaitUntilLetGo() {
  for (int tick = 0; tick < 200; ++tick) {
    {
      std::lock_guard lock(state.mutex);
      if (state.releases == state.releasesSeen || state.held == 0) break;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  std::lock_guard lock(state.mutex);
  state.releasesSeen = state.releases;
}

int FsGetattr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (IsControl(path)) {
    memset(st, 0, sizeof *st);
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_uid = getuid();
    st->st_gid = getgid();
    return 0;
  }
  if (path == nullptr && fi == nullptr) return -ENOENT;
  const int rc = fi != nullptr && fi->fh != CONTROL_FH
                     ? fstat(static_cast<int>(fi->fh), st)
                     : fstatat(state.source, Rel(path).c_str(), st, AT_SYMLINK_NOFOLLOW);
  return rc == 0 ? 0 : -errno;
}

int FsReadlink(const char* path, char* buffer, size_t size) {
  const ssize_t n = readlinkat(state.source, Rel(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int FsMkdir(const char* path, mode_t mode) {
  return mkdirat(state.source, Rel(path).c_str(), mode) == 0 ? 0 : -errno;
}

int FsUnlink(const char* path) {
  return unlinkat(state.source, Rel(path).c_str(), 0) == 0 ? 0 : -errno;
}

int FsRmdir(const char* path) {
  return unlinkat(state.source, Rel(path).c_str(), AT_REMOVEDIR) == 0 ? 0 : -errno;
}

int FsSymlink(const char* target, const char* path) {
  return symlinkat(target, state.source, Rel(path).c_str()) == 0 ? 0 : -errno;
}

int FsRename(const char* from, const char* to, unsigned int flags) {
  if (flags != 0) return -EINVAL;
  return renameat(state.source, Rel(from).c_str(), state.source, Rel(to).c_str()) == 0 ? 0 : -errno;
}

int FsLink(const char* from, const char* to) {
  return linkat(state.source, Rel(from).c_str(), state.source, Rel(to).c_str(), 0) == 0 ? 0
                                                                                        : -errno;
}

int FsChmod(const char* path, mode_t mode, fuse_file_info*) {
  return fchmodat(state.source, Rel(path).c_str(), mode, 0) == 0 ? 0 : -errno;
}

int FsChown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return fchownat(state.source, Rel(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int FsTruncate(const char* path, off_t size, fuse_file_info* fi) {
  if (IsControl(path)) return 0;
  if (fi == nullptr && path == nullptr) return -ENOENT;
  if (fi != nullptr) return ftruncate(static_cast<int>(fi->fh), size) == 0 ? 0 : -errno;
  const int fd = openat(state.source, Rel(path).c_str(), O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return -errno;
  const int rc = ftruncate(fd, size) == 0 ? 0 : -errno;
  close(fd);
  return rc;
}

int FsUtimens(const char* path, const timespec tv[2], fuse_file_info*) {
  return utimensat(state.source, Rel(path).c_str(), tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

void Direct(fuse_file_info* fi) {
  fi->direct_io = 1;
  fi->keep_cache = 0;
}

int FsOpen(const char* path, fuse_file_info* fi) {
  Direct(fi);
  if (IsControl(path)) {
    fi->fh = CONTROL_FH;
    return 0;
  }
  // O_DIRECT belongs to the kernel's side of the mount; the source is read
  // through its own cache.
  const int fd = openat(state.source, Rel(path).c_str(), fi->flags & ~(O_DIRECT | O_CREAT));
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int FsCreate(const char* path, mode_t mode, fuse_file_info* fi) {
  if (IsControl(path)) return -EEXIST;
  Direct(fi);
  const int fd = openat(state.source, Rel(path).c_str(), (fi->flags & ~O_DIRECT) | O_CREAT, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int FsRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  if (fi->fh == CONTROL_FH) {
    const std::string text = StatusText();
    if (static_cast<size_t>(offset) >= text.size()) return 0;
    const size_t n = std::min(size, text.size() - static_cast<size_t>(offset));
    memcpy(buffer, text.data() + offset, n);
    return static_cast<int>(n);
  }
  const int fd = static_cast<int>(fi->fh);
  if (const int rc = Check(READ, fd); rc != 0) return rc;
  {
    std::lock_guard lock(state.mutex);
    if (state.shortRead != 0 && size > state.shortRead) size = state.shortRead;
  }
  const ssize_t n = pread(fd, buffer, size, offset);
  return n < 0 ? -errno : static_cast<int>(n);
}

int FsWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  if (fi->fh == CONTROL_FH) {
    std::istringstream lines(std::string(buffer, size));
    std::string line;
    while (std::getline(lines, line)) {
      if (!Command(line)) return -EINVAL;
    }
    WaitUntilLetGo();
    return static_cast<int>(size);
  }
  if (const int rc = Check(WRITE); rc != 0) return rc;
  {
    std::lock_guard lock(state.mutex);
    if (state.limitWrites) {
      if (state.writeRoom == 0) return -ENOSPC;
      if (size > state.writeRoom) size = state.writeRoom;
      state.writeRoom -= size;
    }
  }
  const ssize_t n = pwrite(static_cast<int>(fi->fh), buffer, size, offset);
  if (n < 0) return -errno;
  std::lock_guard lock(state.mutex);
  state.writtenBytes += static_cast<uint64_t>(n);
  return static_cast<int>(n);
}

int FsStatfs(const char*, struct statvfs* st) {
  return fstatvfs(state.source, st) == 0 ? 0 : -errno;
}

int FsFlush(const char*, fuse_file_info* fi) {
  if (fi->fh == CONTROL_FH) return 0;
  return Check(FLUSH);
}

int FsRelease(const char*, fuse_file_info* fi) {
  if (fi->fh == CONTROL_FH) return 0;
  const int rc = Check(RELEASE);
  close(static_cast<int>(fi->fh));
  return rc;
}

int FsFsync(const char*, int dataOnly, fuse_file_info* fi) {
  if (fi->fh == CONTROL_FH) return 0;
  if (const int rc = Check(FSYNC); rc != 0) return rc;
  const int fd = static_cast<int>(fi->fh);
  return (dataOnly != 0 ? fdatasync(fd) : fsync(fd)) == 0 ? 0 : -errno;
}

int FsOpendir(const char* path, fuse_file_info* fi) {
  const int fd = openat(state.source, Rel(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return -errno;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    close(fd);
    return -error;
  }
  fi->fh = reinterpret_cast<uint64_t>(dir);
  return 0;
}

int FsReaddir(const char*, void* out, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
              fuse_readdir_flags) {
  DIR* dir = reinterpret_cast<DIR*>(fi->fh);
  rewinddir(dir);
  while (dirent* entry = readdir(dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(out, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  return 0;
}

int FsReleasedir(const char*, fuse_file_info* fi) {
  closedir(reinterpret_cast<DIR*>(fi->fh));
  return 0;
}

int FsAccess(const char* path, int mask) {
  if (IsControl(path)) return 0;
  return faccessat(state.source, Rel(path).c_str(), mask, 0) == 0 ? 0 : -errno;
}

void* FsInit(fuse_conn_info*, fuse_config* config) {
  config->use_ino = 1;
  config->direct_io = 1;
  // Attributes come from the source each time, so a file cut from outside
  // shows its new size at once.
  config->attr_timeout = 0;
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  // The kernel sends a closed file's RELEASE asynchronously, so an unlink
  // right after the close may arrive while libfuse still counts the file
  // open; it would then rename it to ".fuse_hiddenN" instead, and the
  // program's removal of its folder fail with ENOTEMPTY (3 runs in about 800
  // under a 15-way ctest with the cores busy). Every operation here works on
  // the open descriptor, so an unlinked open file needs no name.
  config->hard_remove = 1;
  if (state.readyFd >= 0) {
    const char ready = '1';
    if (write(state.readyFd, &ready, 1) != 1) perror("vqx-fault-fs: ready");
    close(state.readyFd);
    state.readyFd = -1;
  }
  return nullptr;
}

fuse_operations Operations() {
  fuse_operations ops{};
  ops.getattr = FsGetattr;
  ops.readlink = FsReadlink;
  ops.mkdir = FsMkdir;
  ops.unlink = FsUnlink;
  ops.rmdir = FsRmdir;
  ops.symlink = FsSymlink;
  ops.rename = FsRename;
  ops.link = FsLink;
  ops.chmod = FsChmod;
  ops.chown = FsChown;
  ops.truncate = FsTruncate;
  ops.open = FsOpen;
  ops.read = FsRead;
  ops.write = FsWrite;
  ops.statfs = FsStatfs;
  ops.flush = FsFlush;
  ops.release = FsRelease;
  ops.fsync = FsFsync;
  ops.opendir = FsOpendir;
  ops.readdir = FsReaddir;
  ops.releasedir = FsReleasedir;
  ops.init = FsInit;
  ops.access = FsAccess;
  ops.create = FsCreate;
  ops.utimens = FsUtimens;
  return ops;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [--ready-fd N]\n", argv[0]);
    return 2;
  }
  for (int i = 3; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--ready-fd") == 0) state.readyFd = atoi(argv[i + 1]);
  }
  state.source = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (state.source < 0) {
    fprintf(stderr, "vqx-fault-fs: %s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  // Foreground, so the fixture that started it can end it; several threads,
  // so a held operation does not stop the others or the control file.
  std::vector<char*> args = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                             const_cast<char*>("fsname=vqx-fault-fs,subtype=vqxfault"), argv[2]};
  const fuse_operations ops = Operations();
  return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
