/*
 * Pins down the pure functions that turn a score into page text, without a window. One table runs
 * each score through number, meter position and class, with rows placed at the borders between
 * formats. Separate tests cover a score that is not a number and the IOPS text.
 */
#include "ui/score_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace vqx::ui {
namespace {

struct ScoreCase {
  double score;
  const char* html;
  const char* position;
  const char* cls;
};

class ScoreFormatTest : public ::testing::TestWithParam<ScoreCase> {};

// Each row of the table becomes a test of its own, so one wrong row does not hide the others.
TEST_P(ScoreFormatTest, NumberMeterAndClass) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(ScoreHtml(c.score), c.html);
  EXPECT_EQ(MeterPosition(c.score), c.position);
  EXPECT_STREQ(ScoreClass(c.score), c.cls);
}

// The meter gives 30 pixels to each power of ten from 0.1 to 10000 and cuts fractions: 0.5 gives
// 30 * log10(5) = 20.97, so 20 pixels and -130px. Outside that range it stays empty or full. The
// decimals are chosen before rounding, which is why 9.9996 reads 10.000 while 10.0 reads 10.00. A
// positive score too small for the meter, such as 0.05, still has class "meter1".
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreFormatTest,
    ::testing::Values(ScoreCase{0.0, "&nbsp;0.000&nbsp;", "-150px", "meter0"},
                      ScoreCase{-1.0, "&nbsp;-1.000&nbsp;", "-150px", "meter0"},
                      ScoreCase{0.05, "&nbsp;0.050&nbsp;", "-150px", "meter1"},
                      ScoreCase{0.1, "&nbsp;0.100&nbsp;", "-150px", "meter1"},
                      ScoreCase{0.5, "&nbsp;0.500&nbsp;", "-130px", "meter1"},
                      ScoreCase{2.0, "&nbsp;2.000&nbsp;", "-111px", "meter1"},
                      ScoreCase{9.9996, "&nbsp;10.000&nbsp;", "-91px", "meter1"},
                      ScoreCase{10.0, "&nbsp;10.00&nbsp;", "-90px", "meter1"},
                      ScoreCase{50.0, "&nbsp;50.00&nbsp;", "-70px", "meter1"},
                      ScoreCase{52.4288, "&nbsp;52.43&nbsp;", "-69px", "meter1"},
                      ScoreCase{100.0, "&nbsp;100.0&nbsp;", "-60px", "meter1"},
                      ScoreCase{200.0, "&nbsp;200.0&nbsp;", "-51px", "meter1"},
                      ScoreCase{999.96, "&nbsp;1000.0&nbsp;", "-31px", "meter1"},
                      ScoreCase{1234.9, "&nbsp;1234&nbsp;", "-28px", "meter1"},
                      ScoreCase{5000.0, "&nbsp;5000&nbsp;", "-10px", "meter1"},
                      ScoreCase{9999.9, "&nbsp;9999&nbsp;", "-1px", "meter1"},
                      ScoreCase{10000.0, "10000&nbsp;", "0px", "meter1"},
                      ScoreCase{20000.0, "20000&nbsp;", "0px", "meter1"},
                      ScoreCase{100000.0, "100000&nbsp;", "0px", "meter1"},
                      ScoreCase{100000.5, "99999&nbsp;", "0px", "meter1"},
                      ScoreCase{1e300, "99999&nbsp;", "0px", "meter1"},
                      ScoreCase{std::numeric_limits<double>::infinity(), "99999&nbsp;", "0px",
                                "meter1"}));

// NaN compares false with every number, so a test such as "score <= 0" does not catch it, and
// converting it to an integer is undefined in C++. It has to end up as width 0 explicitly.
TEST(MeterWidthTest, NotANumberIsAnEmptyMeter) {
  EXPECT_EQ(MeterWidth(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_STREQ(ScoreClass(std::numeric_limits<double>::quiet_NaN()), "meter0");
}

TEST(IopsTextTest, FourKilobyteOperationsPerSecond) {
  EXPECT_EQ(IopsText(52.4288), " 12800.0 IOPS");
  EXPECT_EQ(IopsText(0.0), "     0.0 IOPS");
  // 0.004096 million bytes are exactly one block of 4096 bytes, so one operation per second.
  EXPECT_EQ(IopsText(0.004096), "     1.0 IOPS");
  EXPECT_EQ(IopsText(4096.0), "1000000.0 IOPS");  // wider than eight: nothing is cut
}

}  // namespace
}  // namespace vqx::ui
