/*
 * Checks the text report that ComposeReport makes from a ReportInputs record. One test compares a
 * whole report; the others split it with Lines and look at single lines by index, counted from 0:
 * scores at 6 to 13, the test line at 15, the date at 16, the system at 17 and the comment at 18.
 * Adding or removing a line in the report shifts these indexes.
 */
#include "sysinfo/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/text_lines.h"

namespace vqx::sysinfo {
namespace {

// Cuts at the full "\r\n" pair, so a bare "\n" would stay inside a line and show up in the
// comparisons.
std::vector<std::string> Lines(const std::string& text) {
  return test::SplitLines(text, "\r\n");
}

// The date has single digits on purpose: month, day, minute and second are padded to two digits,
// the hour is not, giving "2010/05/03 9:05:07".
ReportInputs Sample() {
  ReportInputs in;
  in.testSizeText = "1000";
  in.testNumberText = "5";
  in.driveCapacityText = "C: 41.5% (80.2/193.2 GB)";
  in.os = "Debian GNU/Linux 12 (bookworm) [Linux 6.1.0-18-amd64] (x64)";
  in.date = {2010, 5, 3, 9, 5, 7};
  return in;
}

// The scores and the drive text are left unset, which must give zeros and an empty "[]" rather
// than missing lines.
TEST(ReportTest, TheWholeReportBeforeAnyRun) {
  ReportInputs in;
  in.testSizeText = "1000";
  in.testNumberText = "3";
  in.os = "Some OS";
  in.date = {2026, 12, 22, 17, 30, 0};
  const std::string z71(71, 'z');
  const std::string expected =
      z71 + "\r\n" +
      "VeskQuarrimX 3.0 (C) 2010-2026 the VeskQuarrimX developers\r\n"
      "                           VeskQuarrimX : a disk benchmark for Linux\r\n" +
      z71 + "\r\n" +
      "* MB/s = 1,000,000 byte/s [SATA/300 = 300,000,000 byte/s]\r\n"
      "\r\n"
      "           Sequential Read :     0.000 MB/s\r\n"
      "          Sequential Write :     0.000 MB/s\r\n"
      "         Random Read 512KB :     0.000 MB/s\r\n"
      "        Random Write 512KB :     0.000 MB/s\r\n"
      "    Random Read 4KB (QD=1) :     0.000 MB/s [     0.0 IOPS]\r\n"
      "   Random Write 4KB (QD=1) :     0.000 MB/s [     0.0 IOPS]\r\n"
      "   Random Read 4KB (QD=32) :     0.000 MB/s [     0.0 IOPS]\r\n"
      "  Random Write 4KB (QD=32) :     0.000 MB/s [     0.0 IOPS]\r\n"
      "\r\n"
      "  Test : 1000 MB [] (x3)\r\n"
      "  Date : 2026/12/22 17:30:00\r\n"
      "    OS : Some OS\r\n"
      "  ";
  EXPECT_EQ(ComposeReport(in), expected);
}

TEST(ReportTest, ScoresFillTheirLinesInSlotOrder) {
  ReportInputs in = Sample();
  // Slot n lands on line n + 6. The 4KB lines also show operations per second, the score times
  // 1,000,000 divided by 4096: 40.96 gives 10000.0, and 7 gives 1708.98, shown as 1709.0.
  in.scores = {123.4567, 1, 2, 3, 40.96, 5, 6, 7};
  const auto lines = Lines(ComposeReport(in));
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[6], "           Sequential Read :   123.457 MB/s");
  EXPECT_EQ(lines[7], "          Sequential Write :     1.000 MB/s");
  EXPECT_EQ(lines[9], "        Random Write 512KB :     3.000 MB/s");
  EXPECT_EQ(lines[10], "    Random Read 4KB (QD=1) :    40.960 MB/s [ 10000.0 IOPS]");
  EXPECT_EQ(lines[13], "  Random Write 4KB (QD=32) :     7.000 MB/s [  1709.0 IOPS]");
  // Labels are right-aligned, so every score line has its colon in the same column.
  for (int line = 6; line < 14; ++line) {
    EXPECT_EQ(lines[line].find(':'), 27u) << "the colon of line " << line + 1;
  }
  EXPECT_EQ(lines[0], std::string(71, 'z'));
  EXPECT_EQ(lines[3], std::string(71, 'z'));
  EXPECT_EQ(lines[2].find_first_not_of(' '), 27u);
}

TEST(ReportTest, TheTestLineTheDateAndTheComment) {
  ReportInputs in = Sample();
  in.testDataMode = 1;
  std::string report = ComposeReport(in);
  auto lines = Lines(report);
  EXPECT_EQ(lines[15], "  Test : 1000 MB [C: 41.5% (80.2/193.2 GB)] (x5) <All 0x00, 0Fill>");
  EXPECT_EQ(lines[16], "  Date : 2010/05/03 9:05:07");
  // An empty comment still leaves its two-space indent, with no line end after it.
  EXPECT_EQ(report.substr(report.size() - 5), ")\r\n  ");

  in.testDataMode = 2;
  EXPECT_EQ(Lines(ComposeReport(in))[15],
            "  Test : 1000 MB [C: 41.5% (80.2/193.2 GB)] (x5) <All 0xFF, 1Fill>");
  in.testDataMode = 7;  // behaves as random data
  EXPECT_EQ(Lines(ComposeReport(in))[15], "  Test : 1000 MB [C: 41.5% (80.2/193.2 GB)] (x5)");

  // A direct run names its I/O mode after the test data text, or alone.
  in.ioMode = 1;
  EXPECT_EQ(Lines(ComposeReport(in))[15],
            "  Test : 1000 MB [C: 41.5% (80.2/193.2 GB)] (x5) <Direct I/O>");
  in.testDataMode = 2;
  EXPECT_EQ(Lines(ComposeReport(in))[15],
            "  Test : 1000 MB [C: 41.5% (80.2/193.2 GB)] (x5) <All 0xFF, 1Fill> <Direct I/O>");
  in.ioMode = 0;

  in.comment = "abc";
  report = ComposeReport(in);
  // A comment is indented by four spaces in total and closed with a line end, nine characters for
  // "abc".
  EXPECT_EQ(report.substr(report.size() - 9), "    abc\r\n");
  // One more than the 19 lines before, because the text now ends with a separator and the split
  // adds an empty last piece.
  EXPECT_EQ(Lines(report).size(), 20u);
}

TEST(ReportTest, PlaceholdersInACommentFollowTheOrderOfReplacement) {
  ReportInputs in = Sample();
  // The comment goes into the report before %OS%, %Date% and %TestMode% are filled in, so these
  // expand inside it. %PRODUCT% has been handled by then and stays as typed. %TestMode% is empty
  // for this sample, which leaves "x" right after the space.
  in.comment = "%OS% on %Date%, %PRODUCT% %TestMode%x";
  const auto lines = Lines(ComposeReport(in));
  EXPECT_EQ(lines[18], "    " + in.os + " on 2010/05/03 9:05:07, %PRODUCT% x");
}

TEST(ReportTest, SizeAndPassesAreTheirLeadingNumbers) {
  ReportInputs in = Sample();
  in.testSizeText = "500MB";
  in.testNumberText = "x9";
  EXPECT_EQ(Lines(ComposeReport(in))[15], "  Test : 500 MB [C: 41.5% (80.2/193.2 GB)] (x0)");
  // A number too large for 32 bits stops at the maximum instead of wrapping.
  EXPECT_EQ(LeadingInteger("99999999999"), 2147483647);
  EXPECT_EQ(LeadingInteger(""), 0);
}

TEST(ReportTest, LinuxLineEnds) {
  EXPECT_EQ(WithLinuxLineEnds("a\r\nb\r\n  "), "a\nb\n  ");
  // Only the pair is replaced; a lone "\r" or "\n" is left as it is.
  EXPECT_EQ(WithLinuxLineEnds("lone\r and \n stay"), "lone\r and \n stay");
  const std::string report = WithLinuxLineEnds(ComposeReport(Sample()));
  EXPECT_EQ(report.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 18);
}

}  // namespace
}  // namespace vqx::sysinfo
