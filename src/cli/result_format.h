#pragma once
// The result of a run as a table for people or one JSON object for scripts.

#include <array>
#include <optional>
#include <string>

#include "bench/drive_share.h"
#include "bench/run_result.h"
#include "cli/cli_options.h"

namespace vqx::cli {

// Which program made a result, when and where, and how it moved its data.
struct RunIdentity {
  std::string version;    // the product's version
  std::string startedAt;  // UTC, ISO 8601: "2026-12-25T21:52:30Z"
  std::string host;       // "" when the machine has no name
  std::string backend;    // the queued test's, "io_uring" or "threads"; "" when it did not run
};

struct RunSummary {
  CliOptions options;    // test, size, passes, data and pass length of the run
  std::string location;  // the folder the run's own folder was made in
  char driveLetter = 0;
  std::string capacity;            // the drive capacity text of the run
  bench::DriveDevice device;       // the devices behind the location
  std::string os;                  // the operating system's line of the report
  std::array<double, 8> scores{};  // MB/s, in page-element order
  std::array<bench::DriveShare, 8> shares{};  // what the drive served, same order
  bench::RunDetails details;       // latency and speed over time (details_format.h)
  std::optional<RunIdentity> identity;  // the JSON's "version" ... "backend" when known
};

// A JSON string literal (quotes included): control characters escaped, bytes
// that are not UTF-8 replaced by U+FFFD.
std::string JsonString(const std::string& text);

std::string FormatJson(const RunSummary& summary);
// "2026-12-25T21:52:30Z" of a time in UTC.
std::string IsoUtcText(const platform::LocalDateTime& utc);
std::string FormatTable(const RunSummary& summary);

}  // namespace vqx::cli
