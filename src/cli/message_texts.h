#pragma once
// The failure texts of a run, from the section "Message" of the English
// language file beside the executable.

#include <string>

#include "bench/benchmark_context.h"

namespace vqx::cli {

struct MessageTexts {
  std::string stopBenchmark;
  std::string diskCapacityError;
  std::string diskCreateFileError;
  std::string diskWriteError;
  std::string diskReadError;
  std::string directIoError;
};

// "<exeDir>/VqxResource/language/English.lang".
std::string EnglishLanguagePath(const std::string& exeDir);

// Reads the five texts; a text that the file lacks or leaves empty gets a
// built-in English one, so that no failure is ever reported without words.
MessageTexts LoadMessageTexts(const std::string& languagePath);

void ApplyMessageTexts(const MessageTexts& texts, bench::BenchmarkContext& context);

}  // namespace vqx::cli
