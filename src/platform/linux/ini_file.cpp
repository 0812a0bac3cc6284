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
  const std::optional<std::string> text = Load(path, &exists, nullptr);
  if (!text || !exists) return std::nullopt;
  return FindIniValue(*text, section, key);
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
  bool exists = false;
  mode_t mode = 0644;
  const std::optional<std::string> text = Load(path, &exists, &mode);
  if (!text) return false;  // there, but unreadable: never replace what we could not read
  const std::string updated = SetIniValue(*text, section, key, value);
  if (exists && updated == *text) return true;
  return ReplaceFileContents(path, updated, mode);
}

}  // namespace vqx::platform
