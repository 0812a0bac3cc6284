#pragma once
// What the kernel says reached the storage layer while a test ran: this
// process's own storage counters and, when the folder sits on a block device,
// that device's sector counters. A figure that cannot be read is absent, never
// 0, so that a result is never credited to memory for want of a counter.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/drive_table.h"

namespace vqx::platform {

struct IoCounterSample {
  // Bytes this process (every thread, the kernel's I/O workers of its rings
  // included) sent to or fetched from the storage layer.
  std::optional<uint64_t> processReadBytes;
  std::optional<uint64_t> processWriteBytes;
  // Bytes the folder's block device read and wrote, for every user of it.
  std::optional<uint64_t> deviceReadBytes;
  std::optional<uint64_t> deviceWriteBytes;
};

// The counters of one folder's file system.
class IoCounterWatch {
 public:
  virtual ~IoCounterWatch() = default;
  // False when the folder's file system has no block device (tmpfs, FUSE,
  // a network file system): then no counter says what a drive did.
  virtual bool HasBlockDevice() const = 0;
  virtual IoCounterSample Sample() = 0;
};

class IoCounterSource {
 public:
  virtual ~IoCounterSource() = default;
  // The counters of the file system of an open folder (TestFolder::FileSystem,
  // so that no path is needed). Never null: a file system whose device cannot
  // be found, {} among them, gets a watch without one.
  virtual std::unique_ptr<IoCounterWatch> Watch(const FileSystemId& fileSystem) = 0;
};

// /proc/self/io and /proc/diskstats.
IoCounterSource& SystemIoCounters();

}  // namespace vqx::platform
