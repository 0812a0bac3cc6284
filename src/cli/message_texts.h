#pragma once
// The failure texts of a run, from the section "Message" of the chosen
// language file in the resource folder, with English behind it.

#include <cstdint>
#include <string>

#include "bench/run_spec.h"

namespace vqx::cli {

struct MessageTexts {
  std::string stopBenchmark;
  std::string diskCapacityError;
  std::string diskCreateFileError;
  std::string diskWriteError;
  std::string diskReadError;
};

// "<resource folder>/language/" (with the trailing separator).
std::string LanguageFolder(const std::string& resourceFolder);
// "<resource folder>/language/English.lang".
std::string EnglishLanguagePath(const std::string& resourceFolder);

// The language of the messages: `requested` (a stem given with --lang) when a
// file of that stem is listed, else the window's start-up choice by locale
// without a settings file. `error` names the available stems when the
// requested one is unknown.
struct CliLanguage {
  std::string path;   // the chosen language file
  std::string error;  // non-empty: `requested` is no listed language
};
CliLanguage ChooseCliLanguage(const std::string& folder, const std::string& requested,
                              uint32_t localeId);

// Reads the five texts from `languagePath`, then from `englishPath`; a text
// that both lack or leave empty gets the program's built-in English one, so
// that no failure is ever reported without words.
MessageTexts LoadMessageTexts(const std::string& languagePath, const std::string& englishPath = {});

// The four texts of a run among them.
bench::RunTexts RunTextsOf(const MessageTexts& texts);

// All texts of a run: those four, and the others (bench::RUN_TEXT_KEYS) from
// the same two files with the program's English behind them.
bench::RunTexts LoadRunTexts(const std::string& languagePath, const std::string& englishPath);

}  // namespace vqx::cli
