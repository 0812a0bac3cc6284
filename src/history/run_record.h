#pragma once
// One stored run as a plain value: when and where it ran, what it was asked
// to do, and the results it finished. Every store keeps exactly these fields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vqx::history {

inline constexpr int RESULT_SLOTS = 8;  // the eight scores, in bench::SCORE_NAMES' order

struct DriveRecord {
  std::string letter;       // "C", "D", ... as the drive list named it
  std::string mountPoint;   // "/", "/home"
  std::string fsType;       // "ext4", "btrfs"
  std::string blockDevice;  // "/dev/nvme0n1p2"; "" when the folder has none
  std::string model;        // "Samsung SSD 980 1TB"; "" when unknown
  bool operator==(const DriveRecord&) const = default;
};

// Completion times of the requests of a 4 KB result's best pass, in ns.
struct LatencyRecord {
  uint64_t count = 0;
  uint64_t p50 = 0;
  uint64_t p90 = 0;
  uint64_t p99 = 0;
  uint64_t p999 = 0;
  uint64_t max = 0;
  bool operator==(const LatencyRecord&) const = default;
};

struct ResultRecord {
  int slot = 0;  // 0 sequential read ... 7 queued random 4 KB write
  double mbps = 0.0;
  std::optional<double> iops;          // the 4 KB results
  std::optional<double> drivePercent;  // what the drive served, 0..100; unknown without a block device
  std::optional<LatencyRecord> latency;
  bool operator==(const ResultRecord&) const = default;
};

struct RunRecord {
  // 32 lower-case hex digits (128 random bits), made when the run is recorded;
  // every store, and every copy sent between stores, keeps it.
  std::string id;
  std::string startedAt;  // UTC, ISO 8601: "2026-12-25T21:54:39Z"
  std::string endedAt;
  std::string host;
  std::string version;  // the program's
  std::string os;       // the one-line OS name of the report
  DriveRecord drive;
  std::string ioMode;    // "cached", "direct"
  std::string testData;  // "random", "0x00", "0xff"
  std::string testSet;   // what was run: "all", "seq", "512k", "4k", "4kqd32"
  uint32_t sizeMib = 0;
  int32_t passes = 0;
  uint32_t passLengthMs = 0;
  std::string asyncBackend;  // of the queued test: "io_uring", "threads"; "" when it did not run
  std::string comment;
  bool stopped = false;  // stopped before its end: `results` holds what it finished
  std::vector<ResultRecord> results;  // by slot, only those that ran to their end
  bool operator==(const RunRecord&) const = default;

  // The result of `slot`, or null when the run has none.
  const ResultRecord* Result(int slot) const;
};

// "SequentialRead" ... "RandomWrite4KB32QD"; "seq" ... "4kqd32"; "read" or "write".
const char* ResultName(int slot);
const char* ResultTest(int slot);
const char* ResultDirection(int slot);

// A new run id: 128 bits of the system's random source as 32 hex digits.
std::string NewRunId();
// Whether `text` has the form of a run id.
bool IsRunId(const std::string& text);

}  // namespace vqx::history
