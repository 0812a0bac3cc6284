/*
 * Builds a small sysfs tree in a temporary folder; AddBlock combines Write and Link, so a device
 * can be found by its number and by its name.
 */
#include "fake_sysfs.h"

#include <unistd.h>

#include <filesystem>

namespace vqx::platform::testing {

namespace fs = std::filesystem;

linux_detail::SysfsTree FakeSysfs::Tree() const {
  linux_detail::SysfsTree tree;
  tree.root = root();
  return tree;
}

void FakeSysfs::Write(const std::string& relative, const std::string& text) const {
  const fs::path path = fs::path(root()) / relative;
  fs::create_directories(path.parent_path());
  const std::string line = text + "\n";
  WriteWholeFile(path.string(), line.data(), line.size());
}

void FakeSysfs::Link(const std::string& relative, const std::string& targetRelative) const {
  const fs::path path = fs::path(root()) / relative;
  fs::create_directories(path.parent_path());
  // The target is made if need be, so a link may come before the files behind it.
  fs::create_directories(fs::path(root()) / targetRelative);
  // Throws if the name is taken: a device can be added once.
  fs::create_directory_symlink(fs::path(root()) / targetRelative, path);
}

void FakeSysfs::AddBlock(const std::string& folder, linux_detail::DeviceNumber number) const {
  Write(folder + "/dev", number.Text());
  Link("dev/block/" + number.Text(), folder);
  Link("class/block/" + fs::path(folder).filename().string(), folder);
}

}  // namespace vqx::platform::testing
