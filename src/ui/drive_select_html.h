#pragma once
// The drive list of the main page: which drives are offered and the HTML of
// the select element that offers them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/drive_device.h"
#include "platform/drive_table.h"
#include "platform/file_service.h"

namespace vqx::ui {

// One drive as the list shows it.
struct DriveChoice {
  char letter = 0;
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;    // all free bytes of the volume
  std::string testLocation;  // the folder a run of this drive works in
  // Its file system keeps its files in memory (tmpfs, ramfs: the mount
  // table's type, so knowing it costs no I/O): a direct run has no drive to
  // reach there and is refused.
  bool inMemory = false;
  bench::DriveDevice device{};  // the devices behind it (not looked for without a query)
};

using DiskSpaceQuery = std::function<std::optional<platform::DiskSpace>(const std::string& path)>;
using DriveDeviceQuery = std::function<bench::DriveDevice(const std::string& mountPoint)>;

// The drives that can be tested, in table order: removable (but not A: or B:),
// fixed, remote and RAM disks that have a test location and whose size query
// (on the test location) succeeds. Optical drives are never offered. Each
// offered drive's devices come from `devices`, when given.
std::vector<DriveChoice> CollectDriveChoices(const std::vector<platform::Drive>& drives,
                                             const DiskSpaceQuery& query,
                                             const DriveDeviceQuery& devices = {});

// "C: 40% (186/466GB) /home/ann\r\n": letter, percent used, used and total size
// (MB below 8 GiB total, else GB; binary units), then the test location.
std::string DriveOptionText(const DriveChoice& drive);

// The complete <select id="TestDrive"> element; option values are the letters.
// The option of a drive in memory has an id (DriveOptionId), so that it can
// be greyed out in place when the I/O mode changes; with `noDirectIo` (direct
// mode) it is greyed out already, with that text as its tooltip.
std::string DriveSelectHtml(const std::vector<DriveChoice>& drives,
                            const std::optional<std::string>& noDirectIo = std::nullopt);

// "TestDrive-E": the id of the drive's option.
std::string DriveOptionId(char letter);

// Escapes &, <, >, " and ' for text and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace vqx::ui
