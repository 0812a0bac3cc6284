/*
 * Builds the file system with the system's own tools, each step needing the one before: folder,
 * image files, loop devices, mkfs, mount. A step's result goes into its member once it succeeds,
 * and a failed command sets why_ and ends the constructor. The destructor undoes just what those
 * members record, in reverse order.
 */
#include "loop_btrfs.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace vqx::platform::testing {
namespace {

namespace fs = std::filesystem;

// The paths are the test's own mkdtemp names and loop device names: no quoting needed.
bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the device losetup picked, or an empty string on failure. The newline goes because the
// name is pasted into later commands.
std::string AttachLoop(const std::string& image) {
  FILE* out = popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
  if (out == nullptr) return "";
  char line[64] = {};
  const bool got = fgets(line, sizeof line, out) != nullptr;
  pclose(out);
  std::string device = got ? line : "";
  while (!device.empty() && device.back() == '\n') device.pop_back();
  return device;
}

}  // namespace

LoopBtrfs::LoopBtrfs() {
  if (geteuid() != 0) {
    why_ = "only root can attach loop devices and mount a file system image";
    return;
  }
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vqx-btrfs-XXXXXX";
  // mkdtemp writes the chosen name over the X's in pattern itself.
  if (mkdtemp(pattern.data()) == nullptr) {
    why_ = "no temporary folder";
    return;
  }
  base_ = pattern;
  for (int i = 0; i < 2; ++i) {
    // 160 MiB, sparse: above mkfs.btrfs's smallest mirrored device.
    const std::string image = base_ + "/dev" + std::to_string(i) + ".img";
    if (!Run("truncate -s 160M " + image) || (loops_[i] = AttachLoop(image)).empty()) {
      why_ = "no free loop device here";
      return;
    }
  }
  if (!Run("mkfs.btrfs -q -f -d raid1 -m raid1 " + loops_[0] + " " + loops_[1])) {
    why_ = "mkfs.btrfs failed or is missing (btrfs-progs)";
    return;
  }
  const std::string mountPoint = base_ + "/mnt";
  fs::create_directory(mountPoint);
  // The device option names the second mirror half, so the kernel finds both without a device
  // scan.
  if (!Run("mount -t btrfs -o device=" + loops_[1] + " " + loops_[0] + " " + mountPoint)) {
    why_ = "the btrfs could not be mounted (no btrfs in this kernel?)";
    return;
  }
  mountPoint_ = mountPoint;
}

LoopBtrfs::~LoopBtrfs() {
  // The mount holds the loop devices, so it goes first; a busy one is detached lazily.
  if (!mountPoint_.empty() && !Run("umount " + mountPoint_)) Run("umount -l " + mountPoint_);
  for (const std::string& loop : loops_) {
    if (!loop.empty()) Run("losetup -d " + loop);
  }
  if (base_.empty()) return;
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

}  // namespace vqx::platform::testing
