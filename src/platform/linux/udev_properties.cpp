/*
 * Looks up the udev properties of a block device and decodes escaped values. PropertiesOf stores
 * names and values as udev gives them, and decoding is a separate step through DecodeUdevValue. If
 * the context or the device cannot be had, the result is empty.
 */
#include "platform/linux/udev_properties.h"

#include <libudev.h>
#include <sys/sysmacros.h>

namespace vqx::platform::linux_detail {
namespace {

class Libudev final : public UdevPropertySource {
 public:
  UdevProperties PropertiesOf(DeviceNumber device) override {
    UdevProperties properties;
    // A context per call: libudev's contexts may not be shared between threads,
    // and a lookup is rare (a drive list, a run's start).
    udev* context = udev_new();
    if (context == nullptr) return properties;
    // Block and character devices are numbered separately, so 'b' is needed to pick the right one.
    udev_device* found =
        udev_device_new_from_devnum(context, 'b', makedev(device.major, device.minor));
    if (found != nullptr) {
      for (udev_list_entry* entry = udev_device_get_properties_list_entry(found); entry != nullptr;
           entry = udev_list_entry_get_next(entry)) {
        const char* name = udev_list_entry_get_name(entry);
        const char* value = udev_list_entry_get_value(entry);
        if (name != nullptr && value != nullptr) properties[name] = value;
      }
      // The list entries and their strings belong to the device, so it is released only after the
      // walk.
      udev_device_unref(found);
    }
    udev_unref(context);
    return properties;
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

UdevPropertySource& LibudevProperties() {
  static Libudev source;
  return source;
}

// "\x20" gives 2 * 16 + 0 = 32, a blank; a backslash not followed by 'x' and two hex digits is
// kept as it stands.
std::string DecodeUdevValue(const std::string& encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
      const int high = HexDigit(encoded[i + 2]);
      const int low = HexDigit(encoded[i + 3]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 3;
        continue;
      }
    }
    out.push_back(encoded[i]);
  }
  return out;
}

}  // namespace vqx::platform::linux_detail
