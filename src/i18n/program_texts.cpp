/*
 * Adds the compiled-in English as the last step after both files; Entry indexes its table
 * unchecked, so `id` must be below kCount.
 */
#include "i18n/program_texts.h"

#include "i18n/language_texts.h"

namespace vqx::i18n {

std::string ProgramTextOf(const std::string& currentPath, const std::string& defaultPath,
                          Text id) {
  const ProgramText& entry = Entry(id);
  std::string text = LanguageText(currentPath, defaultPath, entry.section, entry.key);
  return text.empty() ? std::string(entry.english) : text;
}

}  // namespace vqx::i18n
