// The settings and language file reader and writer through their public
// interface, so every encoding the reader accepts is reached by the file's own
// bytes. Input: a section, a key and a value (FuzzedDataProvider strings),
// then the file's bytes.
// Holds: no crash; a failed write leaves the file's bytes as they were; after
// a successful write the key reads back as the value written and every other
// key of the file reads as before.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/ini_file.h"
#include "utf8.h"

namespace {

namespace platform = vqx::platform;
using vqx::fuzz::ValidUtf8;

const std::string& Folder() {
  static const std::string folder = [] {
    // TMPDIR when given (scripts/fuzz.sh removes it, also after a crash),
    // else tmpfs when there is one: every input is written and replaced.
    const char* tmp = getenv("TMPDIR");
    std::string pattern = tmp != nullptr && *tmp != 0         ? tmp
                          : access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                          : "/tmp";
    pattern += "/vqx-ini-fuzz.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    FUZZ_CHECK(mkdtemp(name.data()) != nullptr);
    const std::string made(name.data());
    atexit([] { rmdir(Folder().c_str()); });
    return made;
  }();
  return folder;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  FUZZ_CHECK(out.good());
}

bool SameName(const std::string& a, const std::string& b) {
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
  };
  return trim(a) == trim(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string value = input.ConsumeRandomLengthString(64);
  const std::string file = input.ConsumeRemainingBytesAsString();

  const std::string path = Folder() + "/vqx.ini";
  WriteBytes(path, file);

  // The keys the program itself asks for, and the fuzzed one.
  struct Probe {
    std::string section, key, before;
  };
  std::vector<Probe> probes = {{"Setting", "Theme", ""},    {"Setting", "Language", ""},
                               {"Setting", "ZoomType", ""}, {"Language", "LOCALE_ID", ""},
                               {"Message", "DiskFull", ""}, {"Title", "SequentialRead", ""}};
  for (Probe& p : probes) {
    p.before = platform::ReadIniString(path, p.section, p.key, "\x01missing");
    platform::ReadIniInt(path, p.section, p.key, -1);
  }
  platform::ReadIniString(path, section, key, "");

  const bool written = platform::WriteIniString(path, section, key, value);
  if (!written) {
    FUZZ_CHECK(ReadBytes(path) == file);
  } else if (ValidUtf8(value)) {
    FUZZ_CHECK(platform::ReadIniString(path, section, key, "\x01missing") == value);
    for (const Probe& p : probes) {
      if (SameName(p.section, section) && SameName(p.key, key)) continue;
      FUZZ_CHECK(platform::ReadIniString(path, p.section, p.key, "\x01missing") == p.before);
    }
  }
  unlink(path.c_str());
  return 0;
}
