#pragma once
// The devices behind folders, as a test sets them; any other folder has none
// that the system would name.

#include <map>
#include <string>

#include "platform/drive_devices.h"

namespace vqx::testing {

class FakeDriveDevices final : public platform::DriveDeviceReader {
 public:
  platform::DriveDevices DevicesOf(const std::string& folder) override {
    const auto found = byFolder.find(folder);
    if (found != byFolder.end()) return found->second;
    platform::DriveDevices none;
    none.none = platform::NoDevice::NoFolder;
    return none;
  }
  // One physical device of `model` behind `folder`.
  void SetDisk(const std::string& folder, const std::string& path, const std::string& model) {
    platform::DriveDevices devices;
    devices.none = platform::NoDevice::None;
    devices.fsType = "ext4";
    devices.blockDevices = {path};
    devices.disks.push_back({});
    devices.disks[0].path = path;
    devices.disks[0].model = model;
    devices.disks[0].transport = platform::Transport::Nvme;
    devices.disks[0].rotational = false;
    devices.disks[0].serial = "S5GXNF0R123456";
    byFolder[folder] = devices;
  }
  std::map<std::string, platform::DriveDevices> byFolder;
};

}  // namespace vqx::testing
