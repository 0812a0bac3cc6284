#pragma once
// The choice of the language at start: the stored stem when its file can be
// read, else the file that serves the user's locale id, else a file of the
// same primary language, else English.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vqx::i18n {

// Low ten bits of a locale id.
inline constexpr uint32_t PRIMARY_LANGUAGE_MASK = 0x3FF;

// "0x%04X": a lower-case 0x and upper-case hexadecimal digits ("0x040C").
std::string LocaleIdText(uint32_t localeId);

// The hexadecimal number at the start of `text` read as the C library's
// wide-string conversion with base 16 does it on a system with 32-bit longs:
// leading white space, an optional sign and an optional 0x are skipped,
// reading stops at the first other character, no digits give 0, and values
// beyond the range saturate. So only the first id of a list counts.
int32_t LeadingHex(std::string_view text);

// A language file as the locale choice sees it.
struct LocaleEntry {
  std::string stem;
  std::string localeIds;  // its "LOCALE_ID" value
};

// The stem whose ids contain the locale's "0x%04X" text (case-sensitive, the
// last such file wins); otherwise the last file whose first id has the same
// primary language; otherwise "English".
std::string ChooseByLocale(const std::vector<LocaleEntry>& files, uint32_t localeId);

// Whether a stored stem names a language file of the folder that can be
// opened for reading (its content is not looked at).
bool StoredLanguageUsable(const std::string& folder, const std::string& stored);

// The whole start-up choice over the language folder (ending in '/'): a
// non-empty `stored` stem whose file can be opened for reading is taken as
// it is; otherwise ChooseByLocale over the listed files.
std::string ChooseStartLanguage(const std::string& folder, const std::string& stored,
                                uint32_t localeId);

}  // namespace vqx::i18n
