/*
 * Picks the language file for the messages and collects a run's failure texts from it, with the
 * English file behind it. ChooseCliLanguage yields a path or an error; LoadRunTexts takes such a
 * path, gets the basic texts through LoadMessageTexts and RunTextsOf, and then has the remaining
 * ones applied on top.
 */
#include "cli/message_texts.h"

#include "i18n/language_choice.h"
#include "i18n/language_files.h"
#include "i18n/language_texts.h"
#include "i18n/program_texts.h"

namespace vqx::cli {

std::string LanguageFolder(const std::string& resourceFolder) {
  return resourceFolder + "/language/";
}

std::string EnglishLanguagePath(const std::string& resourceFolder) {
  return i18n::LanguagePath(LanguageFolder(resourceFolder), i18n::DEFAULT_LANGUAGE);
}

CliLanguage ChooseCliLanguage(const std::string& folder, const std::string& requested,
                              uint32_t localeId) {
  CliLanguage choice;
  // Without a request the locale decides, and this branch never sets `error`.
  if (requested.empty()) {
    choice.path = i18n::LanguagePath(folder, i18n::ChooseStartLanguage(folder, "", localeId));
    return choice;
  }
  std::string available;
  for (const i18n::LanguageFile& file : i18n::ListLanguageFiles(folder)) {
    // The stem must match exactly, upper and lower case included. Stems that do not match are
    // gathered for the error text.
    if (file.stem == requested) {
      choice.path = file.path;
      return choice;
    }
    available += (available.empty() ? "" : ", ") + file.stem;
  }
  // `path` stays empty here, so check `error` before using it.
  choice.error = "unknown language \"" + requested +
                 "\" (available: " + (available.empty() ? "none" : available) + ")";
  return choice;
}

MessageTexts LoadMessageTexts(const std::string& languagePath, const std::string& englishPath) {
  auto text = [&](const char* key) { return i18n::RunMessageText(languagePath, englishPath, key); };
  MessageTexts t;
  t.stopBenchmark = text(i18n::KEY_STOP_BENCHMARK);
  t.diskCapacityError = text(i18n::KEY_DISK_CAPACITY_ERROR);
  t.diskCreateFileError = text(i18n::KEY_DISK_CREATE_FILE_ERROR);
  t.diskWriteError = text(i18n::KEY_DISK_WRITE_ERROR);
  t.diskReadError = text(i18n::KEY_DISK_READ_ERROR);
  return t;
}

bench::RunTexts RunTextsOf(const MessageTexts& texts) {
  // `stopBenchmark` has no place in these texts; whoever needs it reads it from MessageTexts.
  bench::RunTexts run;
  run.diskCapacityError = texts.diskCapacityError;
  run.diskCreateFileError = texts.diskCreateFileError;
  run.diskWriteError = texts.diskWriteError;
  run.diskReadError = texts.diskReadError;
  return run;
}

bench::RunTexts LoadRunTexts(const std::string& languagePath, const std::string& englishPath) {
  bench::RunTexts texts = RunTextsOf(LoadMessageTexts(languagePath, englishPath));
  // Works on the object already holding the four texts and asks the callback for each text it
  // wants.
  bench::ApplyRunTexts(texts, [&](i18n::Text text) {
    return i18n::ProgramTextOf(languagePath, englishPath, text);
  });
  return texts;
}

}  // namespace vqx::cli
