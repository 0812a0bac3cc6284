// vqx-cli's argument parser. Input: the arguments, separated by NUL bytes.
// Holds: no crash; a refusal says why; accepted options lie in their ranges,
// and the command line written back from them parses to the same options.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "fuzz_check.h"

namespace {

using namespace vqx::cli;

// Compares field by field, so an option left out here could change in the round trip without the
// check on the second parse noticing.
bool Same(const CliOptions& a, const CliOptions& b) {
  return a.test == b.test && a.sizeMb == b.sizeMb && a.passes == b.passes &&
         a.driveLetter == b.driveLetter && a.dir == b.dir && a.dataMode == b.dataMode &&
         a.passMs == b.passMs && a.json == b.json && a.listDrives == b.listDrives &&
         a.help == b.help && a.version == b.version && a.quiet == b.quiet;
}

// Inverse of the parser for accepted options. Numbers and words are written even when they equal a
// default, and the "--name value" and "--name=value" forms are mixed so that both get parsed.
std::vector<std::string> Spelt(const CliOptions& o) {
  std::vector<std::string> args = {"--test",
                                   TestSetWord(o.test),
                                   "--size=" + std::to_string(o.sizeMb),
                                   "--passes",
                                   std::to_string(o.passes),
                                   "--data",
                                   DataModeWord(o.dataMode),
                                   "--pass-ms=" + std::to_string(o.passMs)};
  // A letter of 0 means no drive was chosen; 'C' becomes the two arguments "--drive" and "C:".
  if (o.driveLetter != 0) args.insert(args.end(), {"--drive", std::string(1, o.driveLetter) + ":"});
  // The joined form keeps a folder named like an option, such as "-q", inside this one argument.
  if (!o.dir.empty()) args.push_back("--dir=" + o.dir);
  if (o.json) args.push_back("--json");
  if (o.listDrives) args.push_back("--list-drives");
  if (o.help) args.push_back("-h");
  if (o.version) args.push_back("--version");
  if (o.quiet) args.push_back("-q");
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    // Two NULs in a row yield an empty argument, which the parser must cope with too.
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last argument has no NUL after it: "a", NUL gives "a" and "", while empty input gives no
  // arguments at all.
  if (size > 0) args.push_back(current);

  const ParseResult result = ParseArguments(args);
  if (!result.ok) {
    FUZZ_CHECK(!result.error.empty());
    return 0;
  }
  const CliOptions& o = result.options;
  FUZZ_CHECK(o.sizeMb >= 1 && o.sizeMb <= (1u << 20));
  FUZZ_CHECK(o.passes >= 1 && o.passes <= 9);
  FUZZ_CHECK(o.dataMode >= 0 && o.dataMode <= 2);
  FUZZ_CHECK(o.passMs >= 1 && o.passMs <= 3600000);
  FUZZ_CHECK(o.driveLetter == 0 || (o.driveLetter >= 'A' && o.driveLetter <= 'Z'));
  // A drive and a folder exclude each other, so Spelt never writes both for options that get this
  // far.
  FUZZ_CHECK(o.driveLetter == 0 || o.dir.empty());

  const ParseResult again = ParseArguments(Spelt(o));
  FUZZ_CHECK(again.ok);
  FUZZ_CHECK(Same(again.options, o));
  return 0;
}
