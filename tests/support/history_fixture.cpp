/*
 * Gives tests a scratch directory that goes away with its owner, run records computed from a
 * number alone, and whole-file reads. SampleRun uses no clock or randomness, so equal numbers give
 * equal records.
 */
#include "support/history_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace vqx::history::testing {

TempFolder::TempFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vqxh.XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy. On failure
  // path_ stays empty.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Owner rights come back first: remove_all cannot empty a folder a test has made unreadable or
  // read-only.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

RunRecord SampleRun(int n) {
  RunRecord run;
  char id[33];
  std::snprintf(id, sizeof id, "%032x", 0xa5a50000 + n);
  run.id = id;
  char time[32];
  // For n = 61 this gives day 2, minute 01; for n of 0 or more the day stays within 1 to 28.
  std::snprintf(time, sizeof time, "2026-12-%02dT10:%02d:00Z", 1 + n / 60 % 28, n % 60);
  run.startedAt = time;
  std::snprintf(time, sizeof time, "2026-12-%02dT10:%02d:30Z", 1 + n / 60 % 28, n % 60);
  run.endedAt = time;
  run.host = "bench-host";
  run.version = "3.0";
  run.os = "Debian GNU/Linux 12 (bookworm) x86_64 6.1.0-18-amd64";
  run.drive = {"D", "/mnt/data", "ext4", "/dev/nvme0n1p2", "Fast SSD 1TB"};
  run.ioMode = "direct";
  run.testData = "0xff";
  run.testSet = "all";
  run.sizeMib = 1024;
  run.passes = 5;
  run.passLengthMs = 6000;
  run.asyncBackend = "io_uring";
  run.comment = "after the firmware update: \"v2\", Grüße";
  run.stopped = false;
  for (int slot = 0; slot < RESULT_SLOTS; ++slot) {
    ResultRecord result;
    result.slot = slot;
    result.mbps = 100.0 * (slot + 1) + n;
    // Slot 3 has no percentage, so the empty optional is covered too.
    result.drivePercent = slot == 3 ? std::optional<double>() : 97.5 - slot;
    if (slot >= 4) {
      // Slot 4 with n = 1 has 501 MB/s, which gives about 122314 operations of 4096 bytes.
      result.iops = result.mbps * 1e6 / 4096.0;
      result.latency = LatencyRecord{12345u + static_cast<uint64_t>(slot), 80000, 90000,
                                     120000, 400000, 2000000};
    }
    run.results.push_back(result);
  }
  return run;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace vqx::history::testing
