/*
 * Replaces a file by filling a hidden sibling and renaming it over the target; the sibling shares
 * the folder because rename cannot cross file systems. The order matters: mode, content, fsync and
 * close come before the caller's veto and the rename, so the new name cannot lead to content that
 * is still unwritten.
 */
#include "platform/linux/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/linux/posix_open.h"

namespace vqx::platform::linux_detail {

bool ReplaceFileContents(const std::string& path, std::string_view content, mode_t mode,
                         const std::function<bool()>& beforeRename) {
  const std::size_t slash = path.rfind('/');
  // "a.txt" gives folder ".", "/a.txt" gives "/" and "/etc/a.txt" gives "/etc". A path that ends
  // in a slash has no base name and is refused.
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return false;

  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const std::string temporary(name.data());

  bool ok =
      fchmod(fd, mode) == 0 && WriteFully(fd, content.data(), content.size()) && fsync(fd) == 0;
  // close comes first in the expression so that it runs even after a failed step, and its own
  // error also stops the rename.
  ok = (close(fd) == 0) && ok;
  if (ok && beforeRename) ok = beforeRename();
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // Make the new name durable too; the content is already on the device.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace vqx::platform::linux_detail
