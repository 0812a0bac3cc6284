#pragma once
// A sysfs tree of the test's own: block device folders under devices/, their
// dev/block/M:m and class/block/NAME links, and any attribute file, so the
// readers of sysfs can be shown machines this one is not.

#include <string>

#include "platform/linux/block_devices.h"
#include "temp_dir.h"

namespace vqx::platform::testing {

class FakeSysfs {
 public:
  // The tree's root, to hand to the readers as SysfsTree::root.
  const std::string& root() const { return dir_.path(); }
  linux_detail::SysfsTree Tree() const;

  // Writes a file below the root (folders made as needed), "" + "\n" as sysfs does.
  void Write(const std::string& relative, const std::string& text) const;
  // A symbolic link below the root pointing at another place below it.
  void Link(const std::string& relative, const std::string& targetRelative) const;

  // A block device's folder `folder` (relative, ending in its kernel name) with
  // its "dev" file and its dev/block and class/block links.
  void AddBlock(const std::string& folder, linux_detail::DeviceNumber number) const;

 private:
  TempDir dir_;
};

}  // namespace vqx::platform::testing
