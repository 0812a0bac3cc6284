/*
 * Formats an image file with the file system type asked for, mounts it, and takes both down again
 * on destruction. Missing root rights, a failed mkfs or a refused mount end the constructor early,
 * with why_ set and mountPoint_ still empty. The destructor therefore also has to cope with a
 * half-finished setup.
 */
#include "loop_image.h"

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

LoopImage::LoopImage(const std::string& type, uint32_t megabytes) {
  if (geteuid() != 0) {
    why_ = "only root can mount a file system image";
    return;
  }
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vqx-" + type + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    why_ = "no temporary folder";
    return;
  }
  base_ = pattern;
  image_ = base_ + "/" + type + ".img";
  const std::string mountPoint = base_ + "/mnt";
  fs::create_directory(mountPoint);
  // For btrfs, truncate first gives the file its length, as "truncate -s 160M" for 160; the other
  // types pass the size to mkfs itself.
  const std::string size = std::to_string(megabytes) + "M";
  // A fresh sparse image has nothing to discard.
  const std::string format =
      type == "btrfs" ? "truncate -s " + size + " " + image_ + " && mkfs.btrfs -q -f -K " + image_
                      : "mkfs." + type + " -q -F -E nodiscard " + image_ + " " + size;
  if (!Run(format)) {
    why_ = "mkfs." + type + " failed or is missing";
    return;
  }
  if (!Run("mount -o loop " + image_ + " " + mountPoint)) {
    why_ = "the image could not be loop-mounted (no loop devices here?)";
    return;
  }
  // Set only once the mount has succeeded, because the destructor unmounts whenever this is not
  // empty.
  mountPoint_ = mountPoint;
}

LoopImage::~LoopImage() {
  if (!mountPoint_.empty() && !Run("umount " + mountPoint_)) Run("umount -l " + mountPoint_);
  if (base_.empty()) return;
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

}  // namespace vqx::bench::testing
