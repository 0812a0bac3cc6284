#pragma once
// The user's locale as a numeric locale id: (sub-language << 10) | primary
// language, the numbering the program's language logic is written against
// (0x0411 Japanese, 0x0407 German, 0x0409 US English, ...).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vqx::platform {

inline constexpr uint32_t LOCALE_ID_JAPANESE = 0x0411;
inline constexpr uint32_t LOCALE_ID_ENGLISH_US = 0x0409;

// Maps POSIX locale names ("ja_JP.UTF-8", "de_AT@euro", "fr") to a locale id.
// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides; "C", "POSIX",
// "C.UTF-8", all empty and unknown languages give US English. A known language
// with an unknown or missing region gives that language's default id.
uint32_t LocaleIdFromPosix(std::string_view lcAll, std::string_view lcMessages,
                           std::string_view lang);

// LocaleIdFromPosix over this process's environment.
uint32_t UserDefaultLocaleId();

namespace testing {
// Every language code and language_REGION name the table knows, so that a
// test can hold a row for each.
std::vector<std::string> ServedLocaleNames();
}  // namespace testing

}  // namespace vqx::platform
