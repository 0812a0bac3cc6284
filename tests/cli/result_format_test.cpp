/*
 * Checks the two forms in which a finished run is printed, JSON for programs and a table for
 * people, together with the helpers for string escaping and UTC times. Both forms are made from
 * the same sample summary, which each test changes where it needs to. Scores and shares are kept
 * by slot, reads and writes in turn, and that order ties a number to its name. Values that are not
 * known must be told apart from measured ones.
 */
#include "cli/result_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vqx::cli {
namespace {

// The shares cover three cases: bytes counted on the drive, no counter, and almost nothing read
// from the drive. The other slots keep their defaults, which stand for nothing measured.
RunSummary Sample() {
  RunSummary s;
  s.options.test = TestSet::All;
  s.options.sizeMb = 16;
  s.options.passes = 1;
  s.options.dataMode = 2;
  s.options.passMs = 200;
  s.location = "/mnt/fast";
  s.driveLetter = 'D';
  s.capacity = "D: 12.5% (1.0/8.0 GB)";
  s.scores = {1000.5, 900.25, 800, 700, 40.96, 20.48, 409.6, 204.8};
  s.shares[0] = {4000, 3960};          // read from the drive
  s.shares[1] = {4000, std::nullopt};  // no counter could tell
  s.shares[4] = {1u << 20, 4096};      // served from memory
  return s;
}

TEST(ResultFormat, JsonHoldsSettingsScoresAndIops) {
  // IOPS come from the score with 1 MB as 1,000,000 bytes: 40.96 MB/s / 4096 bytes = 10000.0. They
  // are given for the 4KB tests alone. A share is device bytes over bytes moved: 3960 / 4000 =
  // 99.0 %, and 4096 / 1048576 = 0.39, printed as 0.4.
  EXPECT_EQ(FormatJson(Sample()),
            "{\"test\":\"all\",\"size_mb\":16,\"passes\":1,\"data\":\"0xff\",\"io\":\"cached\",\"pass_ms\":200,"
            "\"drive\":\"D\",\"location\":\"/mnt/fast\",\"capacity\":\"D: 12.5% (1.0/8.0 GB)\","
            "\"device\":null,\"os\":\"\","
            "\"scores\":{\"SequentialRead\":1000.500,\"SequentialWrite\":900.250,"
            "\"RandomRead512KB\":800.000,\"RandomWrite512KB\":700.000,"
            "\"RandomRead4KB\":40.960,\"RandomWrite4KB\":20.480,"
            "\"RandomRead4KB32QD\":409.600,\"RandomWrite4KB32QD\":204.800},"
            "\"iops\":{\"RandomRead4KB\":10000.0,\"RandomWrite4KB\":5000.0,"
            "\"RandomRead4KB32QD\":100000.0,\"RandomWrite4KB32QD\":50000.0},"
            "\"drive\":{"
            "\"SequentialRead\":{\"bytes_moved\":4000,\"device_bytes\":3960,\"share\":99.0},"
            "\"SequentialWrite\":{\"bytes_moved\":4000,\"device_bytes\":null,\"share\":null},"
            "\"RandomRead512KB\":{\"bytes_moved\":0,\"device_bytes\":null,\"share\":null},"
            "\"RandomWrite512KB\":{\"bytes_moved\":0,\"device_bytes\":null,\"share\":null},"
            "\"RandomRead4KB\":{\"bytes_moved\":1048576,\"device_bytes\":4096,\"share\":0.4},"
            "\"RandomWrite4KB\":{\"bytes_moved\":0,\"device_bytes\":null,\"share\":null},"
            "\"RandomRead4KB32QD\":{\"bytes_moved\":0,\"device_bytes\":null,\"share\":null},"
            "\"RandomWrite4KB32QD\":{\"bytes_moved\":0,\"device_bytes\":null,\"share\":null}"
            "}}\n");
}

TEST(ResultFormat, JsonNamesVersionStartHostAndBackendAfterTheOs) {
  RunSummary s = Sample();
  // The quote in the host name shows that these values go through the string escaping. Without an
  // identity the four keys are left out, as the test above shows, where the scores follow the os
  // directly.
  s.identity = RunIdentity{"3.0", "2026-12-25T21:52:30Z", "bench\"box", "io_uring"};
  const std::string json = FormatJson(s);
  EXPECT_NE(json.find("\"os\":\"\",\"version\":\"3.0\",\"started_at\":\"2026-12-25T21:52:30Z\","
                      "\"host\":\"bench\\\"box\",\"backend\":\"io_uring\",\"scores\":{"),
            std::string::npos)
      << json;
  // A run without the queued test used no backend; a machine may have no name.
  s.identity = RunIdentity{"3.0", "2026-12-25T21:52:30Z", "", ""};
  EXPECT_NE(FormatJson(s).find("\"host\":null,\"backend\":null,"), std::string::npos);
}

TEST(ResultFormat, IsoUtcText) {
  // Each part is padded to two digits, so the texts have one length and sort by time.
  EXPECT_EQ(IsoUtcText({2026, 1, 2, 3, 4, 5}), "2026-01-02T03:04:05Z");
  EXPECT_EQ(IsoUtcText({}), "");  // the system gave no time
}

TEST(ResultFormat, JsonKeepsAllEightScoresForOneTestAndNeverPrintsNan) {
  RunSummary s = Sample();
  s.options.test = TestSet::Sequential;
  // JSON has no way to write NaN or infinity, and one such word would make the whole output
  // unreadable to a parser. Both are printed as 0.000.
  s.scores = {5.0, std::nan(""), 0, 0, 0, 0, 0, INFINITY};
  const std::string json = FormatJson(s);
  // Names from different tests are looked for, since the scores of tests that were not run stay in
  // the output as well.
  for (const char* name : {"SequentialRead", "RandomWrite512KB", "RandomRead4KB32QD"}) {
    EXPECT_NE(json.find('"' + std::string(name) + "\":"), std::string::npos) << name;
  }
  EXPECT_NE(json.find("\"SequentialWrite\":0.000"), std::string::npos);
  EXPECT_NE(json.find("\"RandomWrite4KB32QD\":0.000"), std::string::npos);
  // The search covers the whole text, so no key or value of the sample may contain these letters.
  EXPECT_EQ(json.find("nan"), std::string::npos);
  EXPECT_EQ(json.find("inf"), std::string::npos);
}

// Valid UTF-8 passes through unchanged, control characters are escaped, and each byte that is not
// part of a valid sequence becomes one replacement character. The last case has two overlong bytes
// and three of a surrogate, hence five replacements.
TEST(ResultFormat, JsonStringEscapes) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"bad\xff\xc3", "\"bad\\ufffd\\ufffd\""},  // stray byte, cut sequence
      {"\xc0\xaf\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""},  // overlong, surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(ResultFormat, TableShowsTheRowsOfTheRunWithIopsFor4KBAndDriveShares) {
  RunSummary s = Sample();
  s.options.ioMode = 1;
  const std::string all = FormatTable(s);
  // The I/O mode was set to 1 above and reads "direct" here; the sample's default gives "cached"
  // in the JSON.
  EXPECT_NE(all.find("Test: all  Size: 16 MB  Passes: 1  Data: 0xff  I/O: direct  Pass: 200 ms"),
            std::string::npos);
  EXPECT_NE(all.find("Location: /mnt/fast"), std::string::npos);
  EXPECT_NE(all.find("Capacity: D: 12.5% (1.0/8.0 GB)"), std::string::npos);
  // A known share, an unknown one, and "-" where nothing was measured.
  EXPECT_NE(all.find("Sequential 1MiB      1000.500     900.250" + std::string(24, ' ') +
                     "          99.0        unknown\n"),
            std::string::npos);
  // Slot 5 moved no bytes, so its share is "-" and not "unknown", which is kept for bytes that
  // moved without a counter to follow them.
  EXPECT_NE(all.find("Random 4KB QD1         40.960      20.480     10000.0      5000.0"
                     "           0.4              -            -            -\n"),
            std::string::npos);
  EXPECT_NE(all.find("Random 4KB QD32"), std::string::npos);

  EXPECT_EQ(all.find("Device:"), std::string::npos);  // nobody looked
  // Once somebody has looked, the device line appears right below the capacity, even when all it
  // has to give is a reason.
  s.device.looked = true;
  s.device.none = bench::NO_DEVICE_IN_MEMORY;
  EXPECT_NE(FormatTable(s).find("Capacity: D: 12.5% (1.0/8.0 GB)\n"
                                "Device: none: the files are kept in memory\n\n"),
            std::string::npos);

  s.options.test = TestSet::Random512KB;
  const std::string one = FormatTable(s);
  EXPECT_NE(one.find("Random 512KB"), std::string::npos);
  EXPECT_EQ(one.find("Sequential 1MiB"), std::string::npos);
  // This text begins the names of both 4KB rows, QD1 and QD32, so one search rules out the two of
  // them.
  EXPECT_EQ(one.find("Random 4KB"), std::string::npos);
}

}  // namespace
}  // namespace vqx::cli
