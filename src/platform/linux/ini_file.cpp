#include "platform/ini_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/linux/atomic_file.h"
#include "platform/linux/ini_text.h"

namespace vqx::platform {
namespace {

using namespace linux_detail;

constexpr std::size_t kValueLimit = 255;
// The most of a file that is ever read. Every text of a language file at its
// 255-character limit, in 4-byte characters, takes about 80 KB; a file past
// this is not one of ours, and read whole at every start (as each menu item
// and the choice by locale once did) a 200 MB file cost 1.2 s and 520 MB.
constexpr std::size_t kMostBytes = std::size_t{1} << 20;
// A lookup reads this much first (every shipped language file fits), then
// four times as much each round, until it has found its key.
constexpr std::size_t kFirstRead = std::size_t{64} << 10;

// An open settings or language file, read from its start as far as asked.
class IniSource {
 public:
  explicit IniSource(const std::string& path) {
    // O_NONBLOCK: a FIFO in the settings file's place must not hang the program.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      exists_ = errno != ENOENT;
      return;
    }
    exists_ = true;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    mode_ = st.st_mode & 07777;
    usable_ = true;
  }
  ~IniSource() {
    if (fd_ >= 0) close(fd_);
  }
  IniSource(const IniSource&) = delete;
  IniSource& operator=(const IniSource&) = delete;

  bool Exists() const { return exists_; }
  // A regular file that could be opened.
  bool Usable() const { return usable_; }
  mode_t Mode() const { return mode_; }
  const std::string& Bytes() const { return bytes_; }
  // Everything up to the file's end has been read.
  bool Whole() const { return ended_; }
  // There is more than kMostBytes: the rest is never read.
  bool Cut() const { return cut_; }

  // Reads on until Bytes() holds at least `want` bytes or the file has ended;
  // asked for kMostBytes or more, until it has ended or is Cut(). False on a
  // read error.
  bool ReadTo(std::size_t want) {
    // One byte past the limit tells a file of exactly kMostBytes from a longer one.
    const std::size_t target = want >= kMostBytes ? kMostBytes + 1 : want;
    char chunk[8192];
    while (!ended_ && !cut_ && bytes_.size() < target) {
      const std::size_t room = std::min(sizeof chunk, kMostBytes + 1 - bytes_.size());
      const ssize_t n = read(fd_, chunk, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) ended_ = true;
      bytes_.append(chunk, static_cast<std::size_t>(n));
      if (bytes_.size() > kMostBytes) {
        bytes_.resize(kMostBytes);
        cut_ = true;
      }
    }
    return true;
  }

 private:
  int fd_ = -1;
  bool exists_ = false;
  bool usable_ = false;
  mode_t mode_ = 0644;
  std::string bytes_;
  bool ended_ = false;
  bool cut_ = false;
};

// The text up to and with its last line end: a line beyond it may go on in
// what has not been read yet.
std::string_view WholeLines(std::string_view text) {
  const std::size_t last = text.find_last_of("\r\n");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::optional<std::string> Lookup(const std::string& path, const std::string& section,
                                  const std::string& key) {
  IniSource file(path);
  if (!file.Usable()) return std::nullopt;
  for (std::size_t want = kFirstRead;; want *= 4) {
    if (!file.ReadTo(want)) return std::nullopt;
    const std::string text = DecodeIni(file.Bytes()).text;
    // The first such key in what has been read is the first in the file.
    const std::optional<std::string> value =
        FindIniValue(file.Whole() ? std::string_view(text) : WholeLines(text), section, key);
    if (value) return ValidUtf8(*value);
    if (file.Whole() || file.Cut()) return std::nullopt;
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write must replace: `path` itself, or the end of its chain of
// symbolic links (as dotfile managers leave them), so that the link stays and
// its target gets the new text. nullopt for a loop or an unreadable link.
std::optional<std::string> WriteTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

// A file whose permissions let nobody write it was made read-only on purpose:
// replacing it by rename would succeed in its writable folder (and as root
// always), but would override the owner's choice.
bool MayReplace(const std::string& path, mode_t mode) {
  if ((mode & 0222) == 0) return false;
  return access(path.c_str(), W_OK) == 0;
}

}  // namespace

int32_t ReadIniInt(const std::string& path, const std::string& section, const std::string& key,
                   int32_t fallback) {
  const std::optional<std::string> value = Lookup(path, section, key);
  return value ? LeadingInt(*value) : fallback;
}

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback) {
  const std::optional<std::string> value = Lookup(path, section, key);
  return CutUtf8(value ? *value : fallback, kValueLimit);
}

bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
  if (!IniWritable(section, key, value)) return false;
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) return false;
  IniSource file(*target);
  const bool exists = file.Exists();
  // There, but unreadable, or too large to be read whole: never replace what
  // we could not read.
  if (exists && (!file.Usable() || !file.ReadTo(kMostBytes) || file.Cut())) return false;
  const mode_t mode = file.Mode();
  if (exists && !MayReplace(*target, mode)) return false;
  const IniDocument doc = DecodeIni(file.Bytes());
  if (!IniRewritable(doc)) return false;  // lines of ours would be in another encoding
  const std::string updated = SetIniValue(doc.text, section, key, value);
  if (exists && updated == doc.text) return true;
  return ReplaceFileContents(*target, EncodeIni(updated, doc.encoding, doc.mark), mode);
}

}  // namespace vqx::platform
