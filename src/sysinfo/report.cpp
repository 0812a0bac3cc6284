/*
 * Builds the plain-text result report by filling a fixed template. ComposeReport turns its inputs
 * into an ordered list of placeholder and value pairs, formatting the numbers through Printf, and
 * then runs ReplaceEvery once per pair over the same text. ReportInputsNow supplies the inputs
 * that come from the system. Line ends stay "\r\n" throughout, and WithLinuxLineEnds is a separate
 * pass over a finished text.
 */
#include "sysinfo/report.h"

#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "bench/engine.h"
#include "bench/io_mode.h"
#include "bench/iops.h"
#include "sysinfo/os_name.h"
#include "sysinfo/product.h"

namespace vqx::sysinfo {
namespace {

// The first score slot whose result is in 4 KB requests (shown with IOPS).
constexpr int FIRST_4KB_SLOT = 4;

// Formats twice: the first call only measures, the second writes. The extra byte holds the
// terminator that snprintf writes, and the resize drops it again. A format error (negative length)
// gives an empty text, as an empty result does.
std::string Printf(const char* format, auto... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void ReplaceEvery(std::string& text, const std::string& placeholder, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains its own placeholder is
  // not expanded again and cannot loop. The placeholder must not be empty, since an empty one
  // matches at every position.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// Slots 0 to 3 show MB/s alone; from slot 4 on the same score is also given as a count of 4 KB
// requests per second.
std::string ScoreText(int slot, double score) {
  if (slot < FIRST_4KB_SLOT) return Printf("%9.3f MB/s", score);
  return Printf("%9.3f MB/s [%8.1f IOPS]", score, bench::Iops4KB(score));
}

// The separating space belongs to the value because the template has none before %TestMode%;
// without a pattern text the line ends cleanly after the pass count.
std::string TestModeText(bench::TestDataMode mode) {
  const std::string text = bench::TestDataModeText(mode);
  return text.empty() ? text : " " + text;
}

}  // namespace

// Each score placeholder must be spelled as its entry in bench::SCORE_NAMES between percent signs.
// One that no step names would stay in the report as it is.
const char* const REPORT_TEMPLATE =
    "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\r\n"
    "%PRODUCT% %VERSION% (C) %COPY_YEAR% the VeskQuarrimX developers\r\n"
    "                           VeskQuarrimX : a disk benchmark for Linux\r\n"
    "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\r\n"
    "* MB/s = 1,000,000 byte/s [SATA/300 = 300,000,000 byte/s]\r\n"
    "\r\n"
    "           Sequential Read : %SequentialRead%\r\n"
    "          Sequential Write : %SequentialWrite%\r\n"
    "         Random Read 512KB : %RandomRead512KB%\r\n"
    "        Random Write 512KB : %RandomWrite512KB%\r\n"
    "    Random Read 4KB (QD=1) : %RandomRead4KB%\r\n"
    "   Random Write 4KB (QD=1) : %RandomWrite4KB%\r\n"
    "   Random Read 4KB (QD=32) : %RandomRead4KB32QD%\r\n"
    "  Random Write 4KB (QD=32) : %RandomWrite4KB32QD%\r\n"
    "\r\n"
    "  Test : %TestSize% (x%TestNumber%)%TestMode%\r\n"
    "  Date : %Date%\r\n"
    "    OS : %OS%\r\n"
    "  %Comment%";

int32_t LeadingInteger(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Checked after every digit, so the 64-bit value stays below about ten times the 32-bit limit
    // and cannot overflow however long the text is.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

std::string ComposeReport(const ReportInputs& in) {
  // In this order: what a step puts in is seen by the steps after it.
  std::vector<std::pair<std::string, std::string>> steps = {
      {"%PRODUCT%", PRODUCT_NAME},
      {"%VERSION%", PRODUCT_VERSION},
      {"%COPY_YEAR%", COPYRIGHT_YEARS},
  };
  for (int slot = 0; slot < bench::SCORE_COUNT; ++slot) {
    steps.emplace_back(std::string("%") + bench::SCORE_NAMES[slot] + "%",
                       ScoreText(slot, in.scores[slot]));
  }
  steps.emplace_back("%TestSize%", Printf("%d MB [%s]", LeadingInteger(in.testSizeText),
                                          in.driveCapacityText.c_str()));
  steps.emplace_back("%TestNumber%", Printf("%d", LeadingInteger(in.testNumberText)));
  // A comment "SSD" gives "    SSD" and a line break: two spaces from the template, two from here.
  // Score, size and pass count placeholders typed in a comment stay as typed, because their steps
  // have already run.
  steps.emplace_back("%Comment%", in.comment.empty() ? "" : "  " + in.comment + "\r\n");
  steps.emplace_back("%TestMode%",
                     TestModeText(in.testDataMode) + bench::IoModeReportText(in.ioMode));
  steps.emplace_back("%OS%", in.os);
  const platform::LocalDateTime& d = in.date;
  // Only the hour is unpadded: 2010/05/05 9:03:07.
  steps.emplace_back("%Date%", Printf("%04d/%02d/%02d %d:%02d:%02d", d.year, d.month, d.day, d.hour,
                                      d.minute, d.second));

  std::string report = REPORT_TEMPLATE;
  for (const auto& [placeholder, value] : steps) ReplaceEvery(report, placeholder, value);
  return report;
}

ReportInputs ReportInputsNow() {
  ReportInputs in;
  ComposeOsName(in.os);
  in.date = platform::LocalTimeNow();
  return in;
}

std::string WithLinuxLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" directly before "\n" is dropped; a lone one, even at the very end, is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace vqx::sysinfo
