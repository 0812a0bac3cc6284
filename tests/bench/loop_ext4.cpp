/*
 * Makes an ext4 image in a fresh temporary folder and loop-mounts it on a folder beside it. The
 * constructor works in stages, and the first that fails leaves its reason in why_ and returns. The
 * destructor reads base_ and mountPoint_ to undo just the stages that were reached.
 */
#include "loop_ext4.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace vqx::bench::testing {
namespace {

namespace fs = std::filesystem;

// The folders are the test's own mkdtemp names: no quoting is needed beyond this.
bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

LoopExt4::LoopExt4(uint32_t megabytes) {
  if (geteuid() != 0) {
    why_ = "only root can mount a file system image";
    return;
  }
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vqx-ext4-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    why_ = "no temporary folder";
    return;
  }
  // Kept before formatting, so that the destructor removes the folder even when a later stage
  // fails.
  base_ = pattern;
  image_ = base_ + "/ext4.img";
  const std::string mountPoint = base_ + "/mnt";
  fs::create_directory(mountPoint);
  if (!Run("mkfs.ext4 -q -F -E nodiscard " + image_ + " " + std::to_string(megabytes) + "M")) {
    why_ = "mkfs.ext4 failed or is missing";
    return;
  }
  if (!Run("mount -o loop " + image_ + " " + mountPoint)) {
    why_ = "the image could not be loop-mounted (no loop devices here?)";
    return;
  }
  mountPoint_ = mountPoint;
}

LoopExt4::~LoopExt4() {
  // Unmounting comes before remove_all; a busy mount is detached lazily instead.
  if (!mountPoint_.empty() && !Run("umount " + mountPoint_)) Run("umount -l " + mountPoint_);
  if (base_.empty()) return;
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

}  // namespace vqx::bench::testing
