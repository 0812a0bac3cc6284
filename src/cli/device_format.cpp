/*
 * Writes the device description as one JSON object, with DeviceJson laying out the outer members
 * and DiskJson each disk. Unknown facts are held as empty strings, zeros or an unset optional, and
 * the small helpers turn these into null, so a reader can tell "not known" from a value. Text goes
 * through JsonString, which supplies the quotes.
 */
#include "cli/device_format.h"

#include "cli/result_format.h"

namespace vqx::cli {
namespace {

std::string TextOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

// Zero means the size is unknown, so a true zero could not be told apart and would also read null.
std::string NumberOrNull(uint64_t value) {
  return value == 0 ? "null" : std::to_string(value);
}

std::string DiskJson(const bench::DiskIdentity& disk) {
  std::string out = "{\"device\":" + JsonString(disk.device);
  out += ",\"model\":" + TextOrNull(disk.model);
  out += ",\"vendor\":" + TextOrNull(disk.vendor);
  out += ",\"firmware\":" + TextOrNull(disk.firmware);
  out += ",\"transport\":" + TextOrNull(disk.transport);
  // Three states: the optional must be tested before it is read, and an unset one gives null
  // rather than false.
  out += ",\"rotational\":" +
         std::string(!disk.rotational ? "null" : *disk.rotational ? "true" : "false");
  out += ",\"logical_sector_bytes\":" + NumberOrNull(disk.logicalSectorBytes);
  out += ",\"physical_sector_bytes\":" + NumberOrNull(disk.physicalSectorBytes);
  out += ",\"capacity_bytes\":" + NumberOrNull(disk.capacityBytes);
  out += ",\"scheduler\":" + TextOrNull(disk.scheduler);
  if (!disk.serial.empty()) out += ",\"serial\":" + JsonString(disk.serial);
  return out + "}";
}

}  // namespace

std::string DeviceJson(const bench::DriveDevice& device) {
  if (!device.looked) return "null";
  std::string out = "{\"summary\":" + JsonString(bench::DeviceLine(device));
  out += ",\"none\":" + TextOrNull(device.none);
  out += ",\"file_system\":" + TextOrNull(device.fileSystem);
  out += ",\"block_devices\":[";
  for (std::size_t i = 0; i < device.blockDevices.size(); ++i) {
    // The comma goes before every entry but the first, so an empty list gives [].
    out += (i ? "," : "") + JsonString(device.blockDevices[i]);
  }
  out += "],\"layers\":[";
  for (std::size_t i = 0; i < device.layers.size(); ++i) {
    out += std::string(i ? "," : "") + "{\"kind\":" + JsonString(device.layers[i].kind) +
           ",\"device\":" + JsonString(device.layers[i].device) + "}";
  }
  out += "],\"disks\":[";
  for (std::size_t i = 0; i < device.disks.size(); ++i) {
    out += (i ? "," : "") + DiskJson(device.disks[i]);
  }
  return out + "]}";
}

}  // namespace vqx::cli
