#pragma once
// udev's properties of a block device (ID_MODEL, ID_REVISION, ID_BUS,
// ID_SERIAL_SHORT, ...), behind an interface so that a test can stand in for
// udev's database, which libudev reads from the real /sys and /run/udev.

#include <map>
#include <string>

#include "platform/linux/block_devices.h"

namespace vqx::platform::linux_detail {

using UdevProperties = std::map<std::string, std::string>;

class UdevPropertySource {
 public:
  virtual ~UdevPropertySource() = default;
  // Empty when udev does not know the device (no udev daemon, a container).
  virtual UdevProperties PropertiesOf(DeviceNumber device) = 0;
};

// libudev's view of this machine.
UdevPropertySource& LibudevProperties();

// An "_ENC" value of udev ("Samsung\x20SSD\x20980") as its bytes.
std::string DecodeUdevValue(const std::string& encoded);

}  // namespace vqx::platform::linux_detail
