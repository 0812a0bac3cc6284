// The JSON's "device" object: null for what the system did not give, the
// serial only when it was kept, null as a whole when nobody looked.
#include "cli/device_format.h"

#include <gtest/gtest.h>

#include "cli/result_format.h"

namespace vqx::cli {
namespace {

// Vendor is left unset on the first disk, so its null stands among filled fields. Rotational is
// set to false and must print as false, which keeps "known not to rotate" apart from the null of
// an unknown.
TEST(DeviceFormat, EveryFactOrNullAndTheSerialOnlyWhenKept) {
  bench::DriveDevice device;
  device.looked = true;
  device.fileSystem = "ext4";
  device.blockDevices = {"/dev/nvme0n1p2"};
  device.layers = {{"partition", "/dev/nvme0n1p2"}};
  bench::DiskIdentity nvme;
  nvme.device = "/dev/nvme0n1";
  nvme.model = "Samsung SSD 980 PRO 1TB";
  nvme.firmware = "5B2QGXA7";
  nvme.transport = "NVMe";
  nvme.rotational = false;
  nvme.logicalSectorBytes = 512;
  nvme.physicalSectorBytes = 512;
  nvme.capacityBytes = 1000204886016;
  nvme.scheduler = "none";
  device.disks = {nvme};
  // The object is left open after the scheduler, and the brace that closes it is added in the
  // expectation below. A serial key, had one been written, would break the match at that place.
  const std::string disk =
      "{\"device\":\"/dev/nvme0n1\",\"model\":\"Samsung SSD 980 PRO 1TB\",\"vendor\":null,"
      "\"firmware\":\"5B2QGXA7\",\"transport\":\"NVMe\",\"rotational\":false,"
      "\"logical_sector_bytes\":512,\"physical_sector_bytes\":512,"
      "\"capacity_bytes\":1000204886016,\"scheduler\":\"none\"";
  EXPECT_EQ(DeviceJson(device),
            "{\"summary\":" + JsonString(bench::DeviceLine(device)) +
                ",\"none\":null,\"file_system\":\"ext4\",\"block_devices\":[\"/dev/nvme0n1p2\"],"
                "\"layers\":[{\"kind\":\"partition\",\"device\":\"/dev/nvme0n1p2\"}],"
                "\"disks\":[" + disk + "}]}");

  // The same disk with a serial: the key comes last, after the scheduler.
  device.disks[0].serial = "S5GXNF0R123456";
  EXPECT_NE(DeviceJson(device).find(",\"scheduler\":\"none\",\"serial\":\"S5GXNF0R123456\"}"),
            std::string::npos);

  // A disk with nothing but its path keeps all the other keys as null. The brace right after the
  // scheduler shows that the serial is left out, not written as null.
  bench::DiskIdentity bare;
  bare.device = "/dev/vda";
  device.disks = {bare};
  EXPECT_NE(DeviceJson(device).find(
                "{\"device\":\"/dev/vda\",\"model\":null,\"vendor\":null,\"firmware\":null,"
                "\"transport\":null,\"rotational\":null,\"logical_sector_bytes\":null,"
                "\"physical_sector_bytes\":null,\"capacity_bytes\":null,\"scheduler\":null}"),
            std::string::npos);
}

// With a reason for having no device, the three lists are empty arrays, not null.
TEST(DeviceFormat, WithoutADeviceTheReasonAndNoDisks) {
  bench::DriveDevice tmpfs;
  tmpfs.looked = true;
  tmpfs.none = bench::NO_DEVICE_IN_MEMORY;
  tmpfs.fileSystem = "tmpfs";
  EXPECT_EQ(DeviceJson(tmpfs),
            "{\"summary\":\"none: the files are kept in memory\",\"none\":\"in-memory\","
            "\"file_system\":\"tmpfs\",\"block_devices\":[],\"layers\":[],\"disks\":[]}");
  // Here looked was not set, so the whole object gives way to null.
  EXPECT_EQ(DeviceJson(bench::DriveDevice{}), "null");
}

}  // namespace
}  // namespace vqx::cli
