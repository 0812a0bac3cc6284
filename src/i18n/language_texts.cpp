/*
 * Looks texts up in two language files, the current one first, and for run messages ends at a
 * table compiled into the program. Each step moves on when the one before gave an empty string, so
 * an empty value counts as a missing one.
 */
#include "i18n/language_texts.h"

#include "platform/ini_file.h"

namespace vqx::i18n {
namespace {

constexpr RunMessage RUN_MESSAGES[] = {
    {KEY_STOP_BENCHMARK, "A benchmark is still running. Please stop it first."},
    {KEY_DISK_CAPACITY_ERROR, "There is not enough free space on this drive for the test file."},
    {KEY_DISK_CREATE_FILE_ERROR, "The test file could not be created on this drive."},
    {KEY_DISK_WRITE_ERROR, "Writing the test file failed."},
    {KEY_DISK_READ_ERROR, "Reading the test file failed."},
};

}  // namespace

std::string LanguageText(const std::string& currentPath, const std::string& defaultPath,
                         const std::string& section, const std::string& key) {
  std::string text = platform::ReadIniString(currentPath, section, key, "");
  if (text.empty()) text = platform::ReadIniString(defaultPath, section, key, "");
  return text;
}

std::string BuiltInRunMessage(const std::string& key) {
  for (const RunMessage& message : RUN_MESSAGES) {
    if (key == message.key) return message.builtIn;
  }
  // A key outside the table gives an empty string, so RunMessageText can still return nothing for
  // it.
  return {};
}

std::string RunMessageText(const std::string& currentPath, const std::string& defaultPath,
                           const std::string& key) {
  std::string text = LanguageText(currentPath, defaultPath, MESSAGE_SECTION, key);
  return text.empty() ? BuiltInRunMessage(key) : text;
}

std::string LanguagePopupCaption(const std::string& text) {
  if (text.find("Language") != std::string::npos) return "&Language";
  // "Sprache" becomes "Sprache(&Language)"; an empty text becomes just "(&Language)".
  return text + "(&Language)";
}

}  // namespace vqx::i18n
