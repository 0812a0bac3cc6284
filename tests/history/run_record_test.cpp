#include "history/run_record.h"

#include <gtest/gtest.h>

#include <set>

namespace vqx::history {
namespace {

TEST(RunRecord, IdsAre128RandomBitsInHex) {
  std::set<std::string> ids;
  int ones = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string id = NewRunId();
    ASSERT_TRUE(IsRunId(id)) << id;
    ids.insert(id);
    for (char c : id) {
      const int digit = c <= '9' ? c - '0' : c - 'a' + 10;
      ones += __builtin_popcount(static_cast<unsigned>(digit));
    }
  }
  EXPECT_EQ(ids.size(), 200u);
  // Every bit is drawn: about half of the 25,600 are set (a fixed half, or
  // digits from a narrow range, would be far off).
  EXPECT_NEAR(ones, 12800, 800);
}

TEST(RunRecord, WhatIsNoId) {
  for (const char* text : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeF",
                           "0123456789abcdef0123456789abcdefa", "0123456789abcdef-123456789abcdef"}) {
    EXPECT_FALSE(IsRunId(text)) << text;
  }
}

TEST(RunRecord, ResultsAreNamedBySlot) {
  EXPECT_STREQ(ResultName(0), "SequentialRead");
  EXPECT_STREQ(ResultName(7), "RandomWrite4KB32QD");
  EXPECT_STREQ(ResultTest(3), "512k");
  EXPECT_STREQ(ResultTest(6), "4kqd32");
  EXPECT_STREQ(ResultDirection(4), "read");
  EXPECT_STREQ(ResultDirection(5), "write");
  EXPECT_STREQ(ResultName(8), "");
  EXPECT_STREQ(ResultTest(-1), "");
}

}  // namespace
}  // namespace vqx::history
