#pragma once
// The language vqx-cli's run speaks: the language files of the resource
// folder, and the choice by --lang or by the locale.

#include <cstdint>
#include <string>

namespace vqx::cli {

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

}  // namespace vqx::cli
