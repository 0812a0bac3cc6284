#include "platform/ini_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/linux/atomic_file.h"
#include "platform/linux/ini_text.h"

namespace vqx::platform {
namespace {

using namespace linux_detail;

constexpr std::size_t kValueLimit = 255;

// The file's text; nullopt when it cannot be read. `exists` tells a missing
// file apart from an unreadable one; `mode` is its permission bits.
std::optional<std::string> Load(const std::string& path, bool* exists, mode_t* mode) {
  if (exists != nullptr) *exists = false;
  // O_NONBLOCK: a FIFO in the settings file's place must not hang the program.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    if (exists != nullptr) *exists = true;
    return std::nullopt;
  }
  if (exists != nullptr) *exists = true;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  if (mode != nullptr) *mode = st.st_mode & 07777;
  std::string text;
  char chunk[8192];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

std::optional<std::string> Lookup(const std::string& path, const std::string& section,
                                  const std::string& key) {
  bool exists = false;
  const std::optional<std::string> bytes = Load(path, &exists, nullptr);
  if (!bytes || !exists) return std::nullopt;
  const std::optional<std::string> value = FindIniValue(DecodeIni(*bytes).text, section, key);
  if (!value) return std::nullopt;
  return ValidUtf8(*value);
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
  bool exists = false;
  mode_t mode = 0644;
  const std::optional<std::string> bytes = Load(*target, &exists, &mode);
  if (!bytes) return false;  // there, but unreadable: never replace what we could not read
  if (exists && !MayReplace(*target, mode)) return false;
  const IniDocument doc = DecodeIni(*bytes);
  if (!IniRewritable(doc)) return false;  // lines of ours would be in another encoding
  const std::string updated = SetIniValue(doc.text, section, key, value);
  if (exists && updated == doc.text) return true;
  return ReplaceFileContents(*target, EncodeIni(updated, doc.encoding, doc.mark), mode);
}

}  // namespace vqx::platform
