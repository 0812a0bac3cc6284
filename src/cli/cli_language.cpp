/*
 * Turns the resource folder and the --lang request into the path of one language file, or into an
 * error that lists the choices.
 */
#include "cli/cli_language.h"

#include "i18n/language_choice.h"
#include "i18n/language_files.h"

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
  if (requested.empty()) {
    // The empty string stands where a saved choice would go, so the locale decides.
    choice.path = i18n::LanguagePath(folder, i18n::ChooseStartLanguage(folder, "", localeId));
    return choice;
  }
  std::string available;
  for (const i18n::LanguageFile& file : i18n::ListLanguageFiles(folder)) {
    // Compared exactly, upper and lower case included.
    if (file.stem == requested) {
      choice.path = file.path;
      return choice;
    }
    // Gathered while searching, so a miss already has its list, such as "English, German".
    available += (available.empty() ? "" : ", ") + file.stem;
  }
  choice.error = "unknown language \"" + requested +
                 "\" (available: " + (available.empty() ? "none" : available) + ")";
  return choice;
}

}  // namespace vqx::cli
