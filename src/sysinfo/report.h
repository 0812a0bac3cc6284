#pragma once
// The plain-text result report that Copy puts on the clipboard and vqx-cli
// --report prints: a fixed template of 19 lines whose placeholders are
// replaced, in a fixed order, by the product, the eight scores, the test
// settings, the test data mode, the operating system, the date and the
// user's comment.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/run_result.h"
#include "platform/system_facts.h"

namespace vqx::sysinfo {

// 19 lines joined by "\r\n", no line break after the last.
extern const char* const REPORT_TEMPLATE;

struct ReportInputs {
  std::array<double, bench::SCORE_COUNT> scores{};  // MB/s, in the order of bench::SCORE_NAMES
  std::string testSizeText;                         // test size in MB, as the page holds it
  std::string testNumberText;                       // number of passes, as the page holds it
  std::string driveCapacityText;                    // of the last run; empty before any run
  bench::TestDataMode testDataMode = 0;
  int32_t ioMode = 0;  // bench::IoMode: direct adds " <Direct I/O>" after the test data text
  std::string comment;
  std::string os;  // ComposeOsName
  platform::LocalDateTime date;
};

// The report with "\r\n" line ends. Each placeholder is replaced everywhere in
// the text built so far, so a comment holding "%OS%" or "%Date%" gets them
// filled in, while "%PRODUCT%" in a comment stays as typed.
std::string ComposeReport(const ReportInputs& inputs);

// The operating system's line and the local time of now; the scores and the
// test settings are the caller's to add.
ReportInputs ReportInputsNow();

// "\r\n" as "\n": the report as Linux text (the clipboard, a terminal).
std::string WithLinuxLineEnds(std::string_view text);

// The leading decimal integer of a text, 0 when it does not begin with a digit
// (the largest 32-bit value when it is longer).
int32_t LeadingInteger(std::string_view text);

}  // namespace vqx::sysinfo
