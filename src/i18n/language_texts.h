#pragma once
// Texts of a language: the lookup with its English fallback, the built-in
// English texts of a run's five messages, and the caption of the Language
// popup.

#include <string>

namespace vqx::i18n {

// The value of section/key in the file at `currentPath`; when that is absent
// or empty, the value in `defaultPath` (the English file); else empty.
std::string LanguageText(const std::string& currentPath, const std::string& defaultPath,
                         const std::string& section, const std::string& key);

// The five messages of a run (section "Message"), with the program's own
// English text for each.
struct RunMessage {
  const char* key;
  const char* builtIn;
};
inline constexpr const char* MESSAGE_SECTION = "Message";
inline constexpr const char* KEY_STOP_BENCHMARK = "STOP_BENCHMARK";
inline constexpr const char* KEY_DISK_CAPACITY_ERROR = "DISK_CAPACITY_ERROR";
inline constexpr const char* KEY_DISK_CREATE_FILE_ERROR = "DISK_CREATE_FILE_ERROR";
inline constexpr const char* KEY_DISK_WRITE_ERROR = "DISK_WRITE_ERROR";
inline constexpr const char* KEY_DISK_READ_ERROR = "DISK_READ_ERROR";

// The built-in text of one of the five keys; empty for any other key.
std::string BuiltInRunMessage(const std::string& key);

// A run message as the language files give it, or the built-in English text
// when both files give nothing, so that a failure is never shown without
// words (a file the reader cannot use, a key missing from both files).
std::string RunMessageText(const std::string& currentPath, const std::string& defaultPath,
                           const std::string& key);

// The caption of the Language popup from the language's "LANGUAGE" text:
// "&Language" when the text holds the word Language, else the text followed by
// "(&Language)", so that the popup always carries the English word and L.
std::string LanguagePopupCaption(const std::string& text);

}  // namespace vqx::i18n
