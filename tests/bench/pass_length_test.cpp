/*
 * Checks ParsePassMs against a table of texts, each with the milliseconds expected or nullopt for
 * a refusal.
 */
#include "bench/pass_length.h"

#include <gtest/gtest.h>

#include <string>

namespace vqx::bench {
namespace {

TEST(ParsePassMs, WholeMillisecondsFromOneToAnHour) {
  // The text is a std::string so that the last case keeps all four characters; a C string would
  // end at the NUL, after "30".
  const struct {
    std::string text;
    std::optional<uint32_t> ms;
  } cases[] = {
      {"1", 1},
      {"250", 250},
      {"0000000250", 250},
      {"3600000", 3600000},
      {"3600001", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.5", std::nullopt},
      {"300ms", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {std::string{'3', '0', '\0', '0'}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParsePassMs(c.text), c.ms) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vqx::bench
