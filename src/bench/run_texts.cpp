/*
 * Fills a RunTexts in two steps: the four fields without built-in English by explicit key, then
 * the fields of RUN_TEXT_KEYS through ApplyRunTexts, each lookup given the chosen language file
 * ahead of the English one.
 */
#include "bench/run_texts.h"

#include "i18n/language_texts.h"

namespace vqx::bench {

RunTexts LoadRunTexts(const std::string& languagePath, const std::string& englishPath) {
  auto message = [&](const char* key) {
    return i18n::RunMessageText(languagePath, englishPath, key);
  };
  RunTexts texts;
  texts.diskCapacityError = message(i18n::KEY_DISK_CAPACITY_ERROR);
  texts.diskCreateFileError = message(i18n::KEY_DISK_CREATE_FILE_ERROR);
  texts.diskWriteError = message(i18n::KEY_DISK_WRITE_ERROR);
  texts.diskReadError = message(i18n::KEY_DISK_READ_ERROR);
  ApplyRunTexts(texts, [&](i18n::Text text) {
    return i18n::ProgramTextOf(languagePath, englishPath, text);
  });
  return texts;
}

}  // namespace vqx::bench
