/*
 * Turns the POSIX locale settings into a numeric language id. The first non-empty of three strings
 * is cut down to language and region and brought to one letter case. The pair is then looked up in
 * LOCALES and, failing that, the language alone in LANGUAGES; what matches neither is served as US
 * English. Both tables are constant and no result is cached, so a changed environment shows at the
 * next call.
 */
#include "platform/locale_id.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace vqx::platform {
namespace {

constexpr uint32_t SUBLANG_DEFAULT = 0x01;

// The sub-language sits above the ten bits of the primary id: 0x07 with 0x01 gives 0x0407, and
// 0x1A with 0x0A gives 0x281A, the same id that LOCALES states for sr_RS.
constexpr uint32_t MakeId(uint32_t primary, uint32_t sublanguage) {
  return (sublanguage << 10) | primary;
}

struct LanguageEntry {
  const char* code;
  uint32_t primary;
  // Entries with only two values take this default. A third is given where the language would
  // otherwise get another one's id: nn without its 0x02 would equal nb and no.
  uint32_t sublanguage = SUBLANG_DEFAULT;
};

// Primary language ids by ISO 639-1 code. Serbian and Bosnian share their
// primary id with Croatian, whose default they must not take.
constexpr LanguageEntry LANGUAGES[] = {
    {"af", 0x36},       {"ar", 0x01}, {"az", 0x2C}, {"be", 0x23}, {"bg", 0x02},       {"bn", 0x45},
    {"bs", 0x1A, 0x05}, {"ca", 0x03}, {"cs", 0x05}, {"cy", 0x52}, {"da", 0x06},       {"de", 0x07},
    {"el", 0x08},       {"en", 0x09}, {"es", 0x0A}, {"et", 0x25}, {"eu", 0x2D},       {"fa", 0x29},
    {"fi", 0x0B},       {"fo", 0x38}, {"fr", 0x0C}, {"ga", 0x3C}, {"gl", 0x56},       {"gu", 0x47},
    {"he", 0x0D},       {"hi", 0x39}, {"hr", 0x1A}, {"hu", 0x0E}, {"hy", 0x2B},       {"id", 0x21},
    {"is", 0x0F},       {"it", 0x10}, {"ja", 0x11}, {"ka", 0x37}, {"kk", 0x3F},       {"km", 0x53},
    {"kn", 0x4B},       {"ko", 0x12}, {"lt", 0x27}, {"lv", 0x26}, {"mk", 0x2F},       {"ml", 0x4C},
    {"mn", 0x50},       {"mr", 0x4E}, {"ms", 0x3E}, {"mt", 0x3A}, {"nb", 0x14},       {"nl", 0x13},
    {"nn", 0x14, 0x02}, {"no", 0x14}, {"pa", 0x46}, {"pl", 0x15}, {"pt", 0x16},       {"ro", 0x18},
    {"ru", 0x19},       {"sk", 0x1B}, {"sl", 0x24}, {"sq", 0x1C}, {"sr", 0x1A, 0x0A}, {"sv", 0x1D},
    {"sw", 0x41},       {"ta", 0x49}, {"te", 0x4A}, {"th", 0x1E}, {"tr", 0x1F},       {"uk", 0x22},
    {"ur", 0x20},       {"uz", 0x43}, {"vi", 0x2A}, {"zh", 0x04},
};

struct LocaleEntry {
  // Compared byte for byte with a key of lower-case language, '_' and upper-case region, so an
  // entry written in any other case would never match.
  const char* name;  // language_REGION
  uint32_t id;
};

// Ids of language and region pairs whose sub-language is not the default one,
// or whose default is worth stating: every region of the shipped languages
// that the numbering knows, and the common regions of the others.
constexpr LocaleEntry LOCALES[] = {
    {"ar_AE", 0x3801}, {"ar_EG", 0x0C01}, {"ar_MA", 0x1801}, {"ar_SA", 0x0401}, {"bs_BA", 0x141A},
    {"ca_ES", 0x0403}, {"cs_CZ", 0x0405}, {"da_DK", 0x0406}, {"de_AT", 0x0C07}, {"de_CH", 0x0807},
    {"de_DE", 0x0407}, {"de_LI", 0x1407}, {"de_LU", 0x1007}, {"el_GR", 0x0408}, {"en_AU", 0x0C09},
    {"en_BZ", 0x2809}, {"en_CA", 0x1009}, {"en_GB", 0x0809}, {"en_IE", 0x1809}, {"en_IN", 0x4009},
    {"en_JM", 0x2009}, {"en_MY", 0x4409}, {"en_NZ", 0x1409}, {"en_PH", 0x3409}, {"en_SG", 0x4809},
    {"en_TT", 0x2C09}, {"en_US", 0x0409}, {"en_ZA", 0x1C09}, {"en_ZW", 0x3009}, {"es_AR", 0x2C0A},
    {"es_BO", 0x400A}, {"es_CL", 0x340A}, {"es_CO", 0x240A}, {"es_CR", 0x140A}, {"es_DO", 0x1C0A},
    {"es_EC", 0x300A}, {"es_ES", 0x0C0A}, {"es_GT", 0x100A}, {"es_HN", 0x480A}, {"es_MX", 0x080A},
    {"es_NI", 0x4C0A}, {"es_PA", 0x180A}, {"es_PE", 0x280A}, {"es_PR", 0x500A}, {"es_PY", 0x3C0A},
    {"es_SV", 0x440A}, {"es_US", 0x540A}, {"es_UY", 0x380A}, {"es_VE", 0x200A}, {"et_EE", 0x0425},
    {"eu_ES", 0x042D}, {"fa_IR", 0x0429}, {"fi_FI", 0x040B}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_FR", 0x040C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"he_IL", 0x040D},
    {"hi_IN", 0x0439}, {"hr_HR", 0x041A}, {"hu_HU", 0x040E}, {"id_ID", 0x0421}, {"is_IS", 0x040F},
    {"it_CH", 0x0810}, {"it_IT", 0x0410}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"lt_LT", 0x0427},
    {"lv_LV", 0x0426}, {"ms_MY", 0x043E}, {"nb_NO", 0x0414}, {"nl_BE", 0x0813}, {"nl_NL", 0x0413},
    {"nn_NO", 0x0814}, {"no_NO", 0x0414}, {"pl_PL", 0x0415}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"ro_RO", 0x0418}, {"ru_MD", 0x0819}, {"ru_RU", 0x0419}, {"sk_SK", 0x041B}, {"sl_SI", 0x0424},
    {"sr_RS", 0x281A}, {"sv_FI", 0x081D}, {"sv_SE", 0x041D}, {"th_TH", 0x041E}, {"tr_TR", 0x041F},
    {"uk_UA", 0x0422}, {"vi_VN", 0x042A}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
    {"zh_SG", 0x1004}, {"zh_TW", 0x0404},
};

// Works on ASCII alone, whatever C locale is set, so other bytes pass through unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Only the chosen string counts: an unknown LC_ALL leads to US English even when LANG names a
// listed language. For example "de_at.UTF-8@euro" is cut to "de_at", becomes "de" and "AT", and
// the key "de_AT" gives 0x0C07.
uint32_t LocaleIdFromPosix(std::string_view lcAll, std::string_view lcMessages,
                           std::string_view lang) {
  std::string_view name = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  // language[_REGION][.codeset][@modifier]
  std::string_view base = name.substr(0, name.find_first_of(".@"));
  // Without an underscore this is npos, and the substr below then takes all of base as the
  // language.
  std::size_t underscore = base.find('_');
  std::string language;
  for (char c : base.substr(0, underscore)) language += Lower(c);
  std::string region;
  if (underscore != std::string_view::npos) {
    for (char c : base.substr(underscore + 1)) region += Upper(c);
  }

  // A name like "de_" has an empty region and goes straight to the language table.
  if (!region.empty()) {
    std::string key = language + "_" + region;
    for (const LocaleEntry& entry : LOCALES) {
      if (key == entry.name) return entry.id;
    }
  }
  // A region that LOCALES lacks falls back to the language's own default: "de_BE" gives 0x0407.
  // That need not be the id of the main country, as "es_CU" gives 0x040A while es_ES is 0x0C0A.
  for (const LanguageEntry& entry : LANGUAGES) {
    if (language == entry.code) return MakeId(entry.primary, entry.sublanguage);
  }
  // "C", "POSIX", nothing set, or a language outside the table.
  return LOCALE_ID_ENGLISH_US;
}

namespace testing {
// Read straight from the two tables, so a name added there appears here without a further edit.
std::vector<std::string> ServedLocaleNames() {
  std::vector<std::string> names;
  for (const LanguageEntry& entry : LANGUAGES) names.emplace_back(entry.code);
  for (const LocaleEntry& entry : LOCALES) names.emplace_back(entry.name);
  return names;
}
}  // namespace testing

uint32_t UserDefaultLocaleId() {
  auto get = [](const char* variable) -> std::string_view {
    const char* value = std::getenv(variable);
    // A string_view must not be built from a null pointer, so an unset variable becomes an empty
    // one, which LocaleIdFromPosix passes over just like a variable set to nothing.
    return value ? value : "";
  };
  return LocaleIdFromPosix(get("LC_ALL"), get("LC_MESSAGES"), get("LANG"));
}

}  // namespace vqx::platform
