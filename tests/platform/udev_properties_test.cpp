// udev's properties: its encoded values, and libudev's view of this
// machine's root device (its uevent names it even without a udev daemon).
#include "platform/linux/udev_properties.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/linux/block_devices.h"

namespace vqx::platform::linux_detail {
namespace {

TEST(UdevProperties, EncodedValuesKeepTheirBlanksAndBadEscapesStayAsTheyAre) {
  const struct {
    const char* encoded;
    const char* decoded;
  } cases[] = {
      {"Samsung\\x20SSD\\x20980\\x20PRO\\x201TB", "Samsung SSD 980 PRO 1TB"},
      {"WDC\\x2fWD40", "WDC/WD40"},
      {"no\\xzzescape", "no\\xzzescape"},
      {"cut\\x2", "cut\\x2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUdevValue(c.encoded), c.decoded) << c.encoded;
}

TEST(UdevProperties, LibudevNamesThisMachinesRootDevice) {
  const std::vector<DeviceNumber> root = BlockDevicesOfFolder("/");
  if (root.empty()) GTEST_SKIP() << "/ has no block device here";
  const std::string name = BlockDeviceName(SystemSysfs(), root[0]);
  const UdevProperties properties = LibudevProperties().PropertiesOf(root[0]);
  ASSERT_FALSE(properties.empty()) << "libudev knows nothing of " << root[0].Text();
  EXPECT_EQ(properties.at("DEVNAME"), "/dev/" + name);
  EXPECT_TRUE(LibudevProperties().PropertiesOf({0, 0}).empty());
}

}  // namespace
}  // namespace vqx::platform::linux_detail
