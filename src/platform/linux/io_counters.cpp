/*
 * Samples how many bytes this process and the block devices under one file system have read and
 * written, taken from the proc file system. SystemIoCounters hands out the source, whose Watch
 * looks up the file system's devices once and binds them to a watch. Each Sample call then reads
 * the proc files afresh and passes their text to the parsers, which do no file access themselves.
 * A number that cannot be read travels up as nullopt, so it is not mistaken for a count of zero.
 */
#include "platform/linux/io_counters.h"

#include <string>
#include <vector>

#include "platform/io_counters.h"
#include "platform/linux/mountinfo.h"
#include "platform/linux/small_file.h"

namespace vqx::platform {
namespace linux_detail {
namespace {

std::optional<uint64_t> Digits(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at == text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; at < text.size() && text[at] != '\n'; ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap silently. With 1844674407370955161 so
    // far, a digit 5 still fits and gives UINT64_MAX, while a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

ProcIo ParseProcIo(std::string_view text) {
  ProcIo io;
  for (const std::string_view line : SplitLines(text)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    // The whole name must match: a search for "write_bytes" within the line would also hit
    // cancelled_write_bytes.
    if (name == "read_bytes") io.readBytes = Digits(line.substr(colon + 1));
    if (name == "write_bytes") io.writeBytes = Digits(line.substr(colon + 1));
  }
  return io;
}

std::optional<DiskSectors> ParseDiskStats(std::string_view text, unsigned major, unsigned minor) {
  // Numbers are compared as whole text fields, so major 8 does not match a line for 80.
  const std::string wantMajor = std::to_string(major);
  const std::string wantMinor = std::to_string(minor);
  for (const std::string_view line : SplitLines(text)) {
    const std::vector<std::string_view> f = SplitBlanks(line);
    // major minor name reads merged sectors ms writes merged sectors ...
    if (f.size() < 10 || f[0] != wantMajor || f[1] != wantMinor) continue;
    const auto read = Digits(f[5]);
    const auto written = Digits(f[9]);
    // The first line for the device decides; if either count is malformed, neither is returned.
    if (!read || !written) return std::nullopt;
    return DiskSectors{*read, *written};
  }
  return std::nullopt;
}

}  // namespace linux_detail

namespace {

using linux_detail::DeviceNumber;
using linux_detail::ReadSmallFile;
// /proc/diskstats counts in sectors of 512 bytes whatever the device's own
// logical block size (a 4Kn drive's sector counter still grows by 8 per block).
constexpr uint64_t DISKSTATS_SECTOR = 512;

class ProcIoWatch final : public IoCounterWatch {
 public:
  ProcIoWatch(std::vector<DeviceNumber> devices, std::string procRoot)
      : devices_(std::move(devices)), procRoot_(std::move(procRoot)) {}

  bool HasBlockDevice() const override { return !devices_.empty(); }

  IoCounterSample Sample() override {
    IoCounterSample sample;
    // The whole process, not this thread: the ring's kernel workers and the
    // thread pool's threads do part of the queued test's transfers.
    const linux_detail::ProcIo io = linux_detail::ParseProcIo(ReadSmallFile(procRoot_ + "/self/io"));
    sample.processReadBytes = io.readBytes;
    sample.processWriteBytes = io.writeBytes;
    // The process counts are already set, so they are reported even when the device counts are
    // not.
    if (devices_.empty()) return sample;
    const std::string stats = ReadSmallFile(procRoot_ + "/diskstats");
    // Summed in locals, so an early return cannot leave a partial total in the sample. Two devices
    // with 8 and 16 sectors read give 24 * 512 = 12288 bytes.
    uint64_t read = 0;
    uint64_t written = 0;
    for (const DeviceNumber& device : devices_) {
      // One device without a line leaves the whole file system uncounted.
      const auto sectors = linux_detail::ParseDiskStats(stats, device.major, device.minor);
      if (!sectors) return sample;
      read += sectors->read;
      written += sectors->written;
    }
    sample.deviceReadBytes = read * DISKSTATS_SECTOR;
    sample.deviceWriteBytes = written * DISKSTATS_SECTOR;
    return sample;
  }

 private:
  std::vector<DeviceNumber> devices_;
  std::string procRoot_;
};

class ProcIoCounters final : public IoCounterSource {
 public:
  std::unique_ptr<IoCounterWatch> Watch(const FileSystemId& fileSystem) override {
    return linux_detail::WatchDevices(linux_detail::BlockDevicesOfFileSystem(fileSystem));
  }
};

}  // namespace

namespace linux_detail {

std::unique_ptr<IoCounterWatch> WatchDevices(std::vector<DeviceNumber> devices,
                                             std::string procRoot) {
  return std::make_unique<ProcIoWatch>(std::move(devices), std::move(procRoot));
}

}  // namespace linux_detail

IoCounterSource& SystemIoCounters() {
  // Built on the first call and shared by later ones; callers get a reference and must not delete
  // it.
  static ProcIoCounters counters;
  return counters;
}

}  // namespace vqx::platform
