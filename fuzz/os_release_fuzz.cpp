// The os-release reader. Input: the file's text, as any user or container
// image may have written it.
// Holds: no crash; a name comes back non-empty, valid UTF-8, without control
// characters and no longer than the limit; a plain PRETTY_NAME line appended
// at the end is the name read (the last assignment wins).
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/os_release.h"
#include "utf8.h"

using vqx::platform::OS_RELEASE_MAX_NAME;
using vqx::platform::OsReleasePrettyName;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto name = OsReleasePrettyName(text)) {
    FUZZ_CHECK(!name->empty());
    FUZZ_CHECK(name->size() <= OS_RELEASE_MAX_NAME);
    FUZZ_CHECK(vqx::fuzz::ValidUtf8(*name));
    for (const char c : *name) {
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
  }
  // Whatever came before, a last clean line decides.
  const auto last = OsReleasePrettyName(text + "\nPRETTY_NAME=\"Plain Linux 1\"\n");
  FUZZ_CHECK(last && *last == "Plain Linux 1");
  return 0;
}
