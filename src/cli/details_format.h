#pragma once
// The run's details in vqx-cli's output: the "details" member of the JSON and
// the p99 columns of the table.

#include <string>

#include "bench/run_result.h"

namespace vqx::cli {

// ,"details":{"RandomRead4KB":{"best_pass":1,"latency_ns":{...},"timeline":[...]},...}
// for the results that ran; "" when none did.
std::string FormatDetailsJson(const bench::RunDetails& details);

// The completion times of the 4 KB results as a table for people, in µs:
// a header and a row per result that has them, or a line that says none ran.
std::string LatencyTableText(const bench::RunDetails& details);

// A result's p99 completion time in µs with one decimal, as the table shows
// it; "-" when the result has none.
std::string P99Micros(const bench::ResultDetails& result);

}  // namespace vqx::cli
