/*
 * Picks the stem of the language file to start with. A usable stored stem ends the choice at once;
 * otherwise the folder's files are listed, each one's locale ids are read from its ini text, and
 * the locale id is matched against them. The functions share no state, and the result is returned
 * as a copy.
 */
#include "i18n/language_choice.h"

#include <cstdio>
#include <limits>

#include "i18n/language_files.h"
#include "platform/dir_listing.h"
#include "platform/ini_file.h"

namespace vqx::i18n {

std::string LocaleIdText(uint32_t localeId) {
  char text[16];
  // Four digits is a minimum width: a full 32-bit id takes eight, which with the prefix and
  // terminator is 11 of the 16 bytes.
  std::snprintf(text, sizeof text, "0x%04X", localeId);
  return text;
}

int32_t LeadingHex(std::string_view text) {
  std::size_t at = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (at < text.size() && space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Gives -1 past the end too, so the prefix test and the reading loop stop there without a bounds
  // check.
  auto digit = [&](std::size_t i) -> int {
    if (i >= text.size()) return -1;
    const char c = text[i];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // "0x" counts as a prefix only when a digit follows it.
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      digit(at + 2) >= 0) {
    at += 2;
  }
  int64_t value = 0;
  for (; digit(at) >= 0; ++at) {
    value = value * 16 + digit(at);
    // Capping at 2^32 keeps the next multiplication far from int64_t overflow however long the
    // text is, yet stays outside the int32_t range for either sign, so the clamps below still
    // apply.
    if (value > int64_t{1} << 32) value = int64_t{1} << 32;  // already out of range
  }
  const int64_t signedValue = negative ? -value : value;
  if (signedValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (signedValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(signedValue);
}

std::string ChooseByLocale(const std::vector<LocaleEntry>& files, uint32_t localeId) {
  const std::string wanted = LocaleIdText(localeId);
  const uint32_t primary = localeId & PRIMARY_LANGUAGE_MASK;
  const std::string* exact = nullptr;
  const std::string* samePrimary = nullptr;
  for (const LocaleEntry& file : files) {
    if (file.localeIds.find(wanted) != std::string::npos) exact = &file.stem;
    // For example, 0x080C and 0x040C both mask to 0x00C, so either file can serve the other's
    // locale.
    if ((static_cast<uint32_t>(LeadingHex(file.localeIds)) & PRIMARY_LANGUAGE_MASK) == primary) {
      samePrimary = &file.stem;
    }
  }
  if (exact != nullptr) return *exact;
  if (samePrimary != nullptr) return *samePrimary;
  return DEFAULT_LANGUAGE;
}

bool StoredLanguageUsable(const std::string& folder, const std::string& stored) {
  return IsLanguageStem(stored) && platform::IsReadableFile(LanguagePath(folder, stored));
}

std::string ChooseStartLanguage(const std::string& folder, const std::string& stored,
                                uint32_t localeId) {
  if (StoredLanguageUsable(folder, stored)) return stored;
  std::vector<LocaleEntry> entries;
  for (const LanguageFile& file : ListLanguageFiles(folder)) {
    entries.push_back({file.stem, platform::ReadIniString(file.path, "Language", "LOCALE_ID", "")});
  }
  return ChooseByLocale(entries, localeId);
}

}  // namespace vqx::i18n
