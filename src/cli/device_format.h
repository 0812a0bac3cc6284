#pragma once
// The devices behind a run's location as the JSON's "device" object.

#include <string>

#include "bench/drive_device.h"

namespace vqx::cli {

// {"summary", "none", "file_system", "block_devices", "layers", "disks"}: a
// fact the system did not give is null; "serial" only when it was kept; null
// as a whole when nobody looked (a run without a folder).
std::string DeviceJson(const bench::DriveDevice& device);

}  // namespace vqx::cli
