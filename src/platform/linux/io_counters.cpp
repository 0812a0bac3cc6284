#include "platform/linux/io_counters.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    if (name == "read_bytes") io.readBytes = Digits(line.substr(colon + 1));
    if (name == "write_bytes") io.writeBytes = Digits(line.substr(colon + 1));
  }
  return io;
}

std::optional<DiskSectors> ParseDiskStats(std::string_view text, unsigned major, unsigned minor) {
  const std::string wantMajor = std::to_string(major);
  const std::string wantMinor = std::to_string(minor);
  for (const std::string_view line : SplitLines(text)) {
    const std::vector<std::string_view> f = SplitBlanks(line);
    // major minor name reads merged sectors ms writes merged sectors ...
    if (f.size() < 10 || f[0] != wantMajor || f[1] != wantMinor) continue;
    const auto read = Digits(f[5]);
    const auto written = Digits(f[9]);
    if (!read || !written) return std::nullopt;
    return DiskSectors{*read, *written};
  }
  return std::nullopt;
}

}  // namespace linux_detail

namespace {

using linux_detail::ReadSmallFile;
constexpr uint64_t DISKSTATS_SECTOR = 512;
using Device = std::pair<unsigned, unsigned>;

bool IsBlockDevice(const Device& device) {
  struct stat st {};
  const std::string link =
      "/sys/dev/block/" + std::to_string(device.first) + ":" + std::to_string(device.second);
  return stat(link.c_str(), &st) == 0;
}

// The block device under a folder: the file system's own device number, or,
// for file systems that number themselves (btrfs, for one), the device their
// mount names as its source.
std::optional<Device> BlockDeviceOf(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return std::nullopt;
  const Device own{major(st.st_dev), minor(st.st_dev)};
  if (IsBlockDevice(own)) return own;
  for (const auto& mount : linux_detail::ParseMountInfo(ReadSmallFile("/proc/self/mountinfo"))) {
    if (mount.major != own.first || mount.minor != own.second) continue;
    struct stat source {};
    if (mount.source.empty() || mount.source[0] != '/' ||
        stat(mount.source.c_str(), &source) != 0 || !S_ISBLK(source.st_mode)) {
      continue;
    }
    const Device named{major(source.st_rdev), minor(source.st_rdev)};
    if (IsBlockDevice(named)) return named;
  }
  return std::nullopt;
}

class ProcIoWatch final : public IoCounterWatch {
 public:
  explicit ProcIoWatch(std::optional<Device> device) : device_(device) {}

  bool HasBlockDevice() const override { return device_.has_value(); }

  IoCounterSample Sample() override {
    IoCounterSample sample;
    // The whole process, not this thread: the ring's kernel workers and the
    // thread pool's threads do part of the queued test's transfers.
    const linux_detail::ProcIo io = linux_detail::ParseProcIo(ReadSmallFile("/proc/self/io"));
    sample.processReadBytes = io.readBytes;
    sample.processWriteBytes = io.writeBytes;
    if (device_) {
      if (const auto sectors = linux_detail::ParseDiskStats(ReadSmallFile("/proc/diskstats"),
                                                            device_->first, device_->second)) {
        sample.deviceReadBytes = sectors->read * DISKSTATS_SECTOR;
        sample.deviceWriteBytes = sectors->written * DISKSTATS_SECTOR;
      }
    }
    return sample;
  }

 private:
  std::optional<Device> device_;
};

class ProcIoCounters final : public IoCounterSource {
 public:
  std::unique_ptr<IoCounterWatch> Watch(const std::string& folder) override {
    return std::make_unique<ProcIoWatch>(BlockDeviceOf(folder));
  }
};

}  // namespace

IoCounterSource& SystemIoCounters() {
  static ProcIoCounters counters;
  return counters;
}

}  // namespace vqx::platform
