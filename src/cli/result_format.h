#pragma once
// The result of a run as a table for people or one JSON object for scripts.

#include <array>
#include <string>

#include "bench/drive_share.h"
#include "bench/run_result.h"
#include "cli/cli_options.h"

namespace vqx::cli {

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
};

// A JSON string literal (quotes included): control characters escaped, bytes
// that are not UTF-8 replaced by U+FFFD.
std::string JsonString(const std::string& text);

std::string FormatJson(const RunSummary& summary);
std::string FormatTable(const RunSummary& summary);

}  // namespace vqx::cli
