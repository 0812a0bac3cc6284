// The POSIX locale name to locale id mapping. Input: LC_ALL, LC_MESSAGES and
// LANG as FuzzedDataProvider strings.
// Holds: no crash; the first non-empty variable alone decides; the case of
// language and region, a codeset and a modifier do not change the id.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/locale_id.h"

namespace {

using vqx::platform::LocaleIdFromPosix;

std::string Flipped(std::string name) {
  const std::size_t end = name.find_first_of(".@");
  for (std::size_t i = 0; i < name.size() && i < end; ++i) {
    char& c = name[i];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string lcAll = input.ConsumeRandomLengthString(32);
  const std::string lcMessages = input.ConsumeRandomLengthString(32);
  const std::string lang = input.ConsumeRemainingBytesAsString();

  const uint32_t id = LocaleIdFromPosix(lcAll, lcMessages, lang);
  const std::string& decisive = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  FUZZ_CHECK(LocaleIdFromPosix("", "", decisive) == id);
  FUZZ_CHECK(LocaleIdFromPosix(Flipped(decisive), "", "") == id);
  if (decisive.find_first_of(".@") == std::string::npos && !decisive.empty()) {
    FUZZ_CHECK(LocaleIdFromPosix(decisive + ".UTF-8@euro", "", "") == id);
  }
  FUZZ_CHECK((id & 0x3FF) != 0);
  return 0;
}
