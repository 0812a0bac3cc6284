/*
 * Turns the command line into a CliOptions or a one-line refusal, and holds the help text and the
 * words that go with the options. ParseArguments walks the arguments from left to right and checks
 * each value as it comes, then checks which options go together, and last considers the pass
 * length from the environment; the first problem ends it. The small parsers give nullopt for a bad
 * value and leave the wording of the refusal to ParseArguments. TestSetWord and DataModeWord turn
 * parsed values back into words, so both ways must change together.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "bench/bench_tests.h"
#include "bench/pass_length.h"
#include "history/connection_text.h"

namespace vqx::cli {
namespace {

// Compares at compile time, so the assertion below can use it; string_view makes == compare the
// characters and not the pointers.
constexpr bool Names(TestSet test, std::string_view name) {
  return bench::BENCH_TESTS[static_cast<std::size_t>(test)].name == name;
}
// ParseTestSet casts a table index to TestSet and TestSetWord indexes the table with a TestSet.
// Were the two orders to differ, --test would run another test than the one named, so a reordering
// stops the build here.
static_assert(Names(TestSet::All, "All") && Names(TestSet::Sequential, "Sequential") &&
                  Names(TestSet::Random512KB, "Random512KB") &&
                  Names(TestSet::Random4KB, "Random4KB") &&
                  Names(TestSet::Random4KB32QD, "Random4KB32QD"),
              "TestSet follows the order of BENCH_TESTS");

// The refusal for --size spells this limit out as 1048576; change both together.
constexpr uint32_t MAX_SIZE_MB = 1u
                                 << 20;    // 1 TiB: far beyond any test a machine can hold in cache

// The parameter is unsigned char because tolower is undefined for negative values, which a plain
// char may hold for bytes above 0x7F.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A decimal number of digits only, within [low, high].
std::optional<uint32_t> ParseNumber(const std::string& text, uint32_t low, uint32_t high) {
  // Ten digits hold every uint32_t, and the largest such number, 9999999999, fits the 64-bit sum,
  // so nothing overflows before the range is checked. Signs, spaces and decimals are refused;
  // leading zeros are fine, so "007" is 7.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // Checked on the 64-bit value: after the cast 4294967297 would have become 1 and passed.
  if (value < low || value > high) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Upper and lower case do not matter, as in "4K" for "4k". Only the typed word is lowered, so the
// words in BENCH_TESTS must be lower case themselves.
std::optional<TestSet> ParseTestSet(const std::string& word) {
  const std::string w = Lower(word);
  for (std::size_t i = 0; i < bench::BENCH_TESTS.size(); ++i) {
    if (w == bench::BENCH_TESTS[i].word) return static_cast<TestSet>(i);
  }
  return std::nullopt;
}

// The numbers are those of TestDataMode, and DataModeWord is the way back.
std::optional<int32_t> ParseDataMode(const std::string& word) {
  const std::string w = Lower(word);
  if (w == "random") return 0;
  if (w == "0x00") return 1;
  if (w == "0xff") return 2;
  return std::nullopt;
}

// A run id as --history lists it, or its first digits (at least 4).
bool IsRunIdText(const std::string& text) {
  // "3f9a" passes, "3f9" is too short and "3g9a" is not hexadecimal. Whether a run with such an id
  // exists is not asked here.
  if (text.size() < 4 || text.size() > 32) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Starts from a fresh result, so the options read before the problem are dropped and the caller
// gets the reason alone.
ParseResult Refuse(std::string why) {
  ParseResult result;
  result.error = std::move(why);
  return result;
}

// The options listed here must have a value, after "=" or as the next argument. A new option that
// reads *value has to be added, or its branch would dereference an empty optional. --compare is
// left out because it takes two values by itself.
bool TakesValue(const std::string& name) {
  return name == "--test" || name == "--size" || name == "--passes" || name == "--drive" ||
         name == "--dir" || name == "--data" || name == "--pass-ms" || name == "--lang" ||
         name == "--comment" || name == "--io" || name == "--svg" || name == "--history-file" ||
         name == "--limit" || name == "--forget" || name == "--store" || name == "--host";
}

}  // namespace

// `passMsVariable` is the text of VQX_PASS_MS and may be null. Where an option is given twice, the
// later value replaces the earlier one.
ParseResult ParseArguments(const std::vector<std::string>& args, const char* passMsVariable) {
  ParseResult result;
  CliOptions& o = result.options;
  bool driveGiven = false;
  bool dirGiven = false;
  bool passMsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name.rfind("--", 0) == 0) {
      // Cut at the first "=" only, so "--store=host=a dbname=b" keeps "host=a dbname=b" as its
      // value. "--svg=" gives an empty value, which is not the same as none. Short options are not
      // split.
      const std::size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    if (TakesValue(name)) {
      if (!value) {
        if (i + 1 >= args.size()) return Refuse(name + " needs a value");
        // The next argument is taken whatever it looks like: "--comment --json" makes "--json" the
        // comment. The increment keeps the loop from reading it again as an option.
        value = args[++i];
      }
    } else if (value) {
      // Catches "--json=1" and also "--history=ID", as neither option is in TakesValue.
      return Refuse(name + " takes no value");
    }

    if (name == "--compare") {
      // Two values: "--compare A B".
      if (value || i + 2 >= args.size()) return Refuse("--compare needs two run ids");
      // Lowered first, so an id typed in capitals is stored the same way as one in small letters.
      o.runIds[0] = Lower(args[++i]);
      o.runIds[1] = Lower(args[++i]);
      for (const std::string& id : o.runIds) {
        if (!IsRunIdText(id)) return Refuse("\"" + id + "\" is not a run id (see --history)");
      }
      // The history commands share one field, so a second, different command is noticed whichever
      // came first. Repeating the same one is allowed, and the later ids count.
      if (o.history != HistoryCommand::None && o.history != HistoryCommand::Compare) {
        return Refuse("--history, --compare, --forget and --sync cannot be used together");
      }
      o.history = HistoryCommand::Compare;
      continue;
    }
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--quiet" || name == "-q") {
      o.quiet = true;
    } else if (name == "--json") {
      o.json = true;
    } else if (name == "--list-drives") {
      o.listDrives = true;
    } else if (name == "--report") {
      o.report = true;
    } else if (name == "--comment") {
      // May be empty, unlike the file, folder and host names below.
      o.comment = *value;
    } else if (name == "--svg") {
      // An empty o.svg means "not given" in the checks after the loop, so an empty name has to be
      // refused here.
      if (value->empty()) return Refuse("--svg needs a file name");
      o.svg = *value;
    } else if (name == "--details") {
      o.details = true;
    } else if (name == "--show-serial") {
      o.showSerial = true;
    } else if (name == "--test") {
      auto test = ParseTestSet(*value);
      if (!test) return Refuse("unknown test \"" + *value + "\"");
      o.test = *test;
    } else if (name == "--size") {
      auto mb = ParseNumber(*value, 1, MAX_SIZE_MB);
      if (!mb) return Refuse("--size takes a whole number of MB from 1 to 1048576");
      o.sizeMb = *mb;
    } else if (name == "--passes") {
      auto passes = ParseNumber(*value, 1, 9);
      if (!passes) return Refuse("--passes takes a number from 1 to 9");
      o.passes = static_cast<int32_t>(*passes);
    } else if (name == "--drive") {
      std::string letter = *value;
      // "c", "C" and "c:" all end as 'C'; "c:/" is refused, since only a letter with one optional
      // colon is taken.
      if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
      if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
        return Refuse("--drive takes a drive letter");
      }
      o.driveLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
      driveGiven = true;
    } else if (name == "--dir") {
      if (value->empty()) return Refuse("--dir needs a folder");
      o.dir = *value;
      dirGiven = true;
    } else if (name == "--data") {
      auto mode = ParseDataMode(*value);
      if (!mode) return Refuse("--data takes random, 0x00 or 0xff");
      o.dataMode = *mode;
    } else if (name == "--lang") {
      if (value->empty()) return Refuse("--lang needs the name of a language file");
      o.lang = *value;
    } else if (name == "--io") {
      const std::string word = Lower(*value);
      if (word != "cached" && word != "direct") return Refuse("--io takes cached or direct");
      // Kept as a number: 1 is direct, 0 cached.
      o.ioMode = word == "direct" ? 1 : 0;
    } else if (name == "--history" || name == "--forget") {
      const HistoryCommand command =
          name == "--history" ? HistoryCommand::List : HistoryCommand::Forget;
      // As with --compare, the same command twice is accepted, a different one is not.
      if (o.history != HistoryCommand::None && o.history != command) {
        return Refuse("--history, --compare, --forget and --sync cannot be used together");
      }
      o.history = command;
      // Only --forget arrives here with a value; --history lists and takes none.
      if (value) {
        o.runIds[0] = Lower(*value);
        if (!IsRunIdText(o.runIds[0])) {
          return Refuse("\"" + *value + "\" is not a run id (see --history)");
        }
      }
    } else if (name == "--csv") {
      o.csv = true;
    } else if (name == "--limit") {
      // Starts at 1 because 0 in o.limit means that no limit was given.
      auto limit = ParseNumber(*value, 1, 1000000000);
      if (!limit) return Refuse("--limit takes a number from 1 to 1000000000");
      o.limit = *limit;
    } else if (name == "--history-file") {
      if (value->empty()) return Refuse("--history-file needs a file");
      o.historyFile = *value;
    } else if (name == "--no-history") {
      o.noHistory = true;
    } else if (name == "--store") {
      if (!history::IsServerConnection(*value)) {
        // The value is quoted through ShownConnection and not as typed, because a connection
        // string may carry a password and this message goes to the user's screen.
        return Refuse("--store takes a postgresql:// URI or a connection string such as "
                      "\"host=NAME dbname=NAME\", not \"" + history::ShownConnection(*value) + "\"");
      }
      o.store = *value;
    } else if (name == "--host") {
      if (value->empty()) return Refuse("--host needs a host name");
      o.host = *value;
    } else if (name == "--sync") {
      if (o.history != HistoryCommand::None && o.history != HistoryCommand::Sync) {
        return Refuse("--history, --compare, --forget and --sync cannot be used together");
      }
      o.history = HistoryCommand::Sync;
    } else if (name == "--pass-ms") {
      // The same parser reads the environment's value below, so both places accept the same range.
      auto ms = bench::ParsePassMs(*value);
      if (!ms) return Refuse("--pass-ms takes " + std::string(bench::PASS_MS_RANGE_TEXT));
      o.passMs = *ms;
      // Remembered apart from the value, because a given length may equal the default and must
      // still win over the environment.
      passMsGiven = true;
    } else {
      // A plain word also ends here, as the program takes no arguments without an option.
      return Refuse("unknown argument \"" + args[i] + "\"");
    }
  }
  // These checks wait for the end of the loop so that the order of the options does not matter:
  // "--details --report" is as good as "--report --details". They apply beside --help and
  // --version as well.
  if (driveGiven && dirGiven) return Refuse("--drive and --dir cannot be used together");
  if (o.json && o.report) return Refuse("--json and --report cannot be used together");
  // The details are printed after the report, so alone they would have no place to go.
  if (o.details && !o.report) return Refuse("--details goes with --report");
  if (!o.svg.empty() && o.listDrives) return Refuse("--svg goes with a run, not --list-drives");
  if (!o.svg.empty() && o.history != HistoryCommand::None) {
    return Refuse("--svg goes with a run, not with the history");
  }
  // This refuses --csv with the other history commands as well as with a run, because only List
  // makes a table.
  if (o.csv && o.history != HistoryCommand::List) return Refuse("--csv goes with --history");
  if (o.csv && o.json) return Refuse("--json and --csv cannot be used together");
  // A limit of 0 is the unset value, so this asks whether --limit was given at all.
  if (o.limit != 0 && o.history != HistoryCommand::List) {
    return Refuse("--limit goes with --history");
  }
  if (o.history != HistoryCommand::None && o.report) {
    return Refuse("--report goes with a run, not with the history");
  }
  if (o.history == HistoryCommand::Forget && o.json) return Refuse("--json does not go with --forget");
  if (!o.host.empty() && o.history != HistoryCommand::List) return Refuse("--host goes with --history");
  // The waiting runs lie in the local history file, so without a server there is nowhere to send
  // them.
  if (o.history == HistoryCommand::Sync && o.store.empty()) {
    return Refuse("--sync needs --store: the server to send the waiting runs to");
  }
  if (o.history == HistoryCommand::Sync && (o.json || o.csv)) {
    return Refuse("--json and --csv do not go with --sync");
  }
  // --store names where the history is kept and --no-history asks for none, so the two contradict
  // each other.
  if (!o.store.empty() && o.noHistory) return Refuse("--store and --no-history cannot be used together");
  if (o.history != HistoryCommand::None && o.noHistory) {
    return Refuse("--no-history cannot be used with the history's commands");
  }
  // True when a test will really be run. Otherwise the environment is left alone, so a bad
  // VQX_PASS_MS does not keep --help or --history from working.
  const bool runs = !o.help && !o.version && !o.listDrives && o.history == HistoryCommand::None;
  // --pass-ms wins over the variable, even over an invalid one; a variable that is set but empty
  // counts as unset.
  if (runs && !passMsGiven && passMsVariable != nullptr && *passMsVariable != '\0') {
    auto ms = bench::ParsePassMs(passMsVariable);
    if (!ms) {
      // The message names the variable and its value, because the user may have set it long before
      // and typed nothing wrong now.
      return Refuse("VQX_PASS_MS=\"" + std::string(passMsVariable) +
                    "\" in the environment is not " + std::string(bench::PASS_MS_RANGE_TEXT) +
                    " (unset it, or give --pass-ms)");
    }
    o.passMs = *ms;
  }
  // Reached only when nothing was refused, so `ok` vouches for the whole command line and not for
  // single options.
  result.ok = true;
  return result;
}

// The limits, words and defaults here are typed by hand. A change to ParseArguments, to the option
// defaults or to the words of BENCH_TESTS needs the same change in this text.
std::string UsageText() {
  return "Usage: vqx-cli [--test all|seq|512k|4k|4kqd32] [--size MB] [--passes N]\n"
         "               [--drive LETTER | --dir PATH] [--data random|0x00|0xff]\n"
         "               [--io cached|direct] [--pass-ms MS] [--lang STEM]\n"
         "               [--json | --report [--comment TEXT] [--details]]\n"
         "               [--svg FILE] [--show-serial] [--quiet]\n"
         "               [--history-file FILE] [--store CONNECTION] [--no-history]\n"
         "       vqx-cli --list-drives [--show-serial] | --help | --version\n"
         "       vqx-cli --history [--json | --csv] [--drive LETTER] [--host NAME]\n"
         "               [--limit N] [--store CONNECTION]\n"
         "       vqx-cli --compare ID ID [--json] [--store CONNECTION]\n"
         "       vqx-cli --forget ID [--store CONNECTION]\n"
         "       vqx-cli --sync --store CONNECTION\n"
         "\n"
         "Measures how fast a drive reads and writes a test file of its own, which is\n"
         "created in a new folder and removed again at the end.\n"
         "\n"
         "  --test T         tests to run (default all): seq = sequential 1 MiB blocks,\n"
         "                   512k = random 512 KB, 4k = random 4 KB, 4kqd32 = random 4 KB\n"
         "                   with 32 requests in flight\n"
         "  --size MB        size of the test file in MB of 1,048,576 bytes (default 1000)\n"
         "  --passes N       measured passes per direction, 1 to 9 (default 3)\n"
         "  --drive LETTER   drive to test (see --list-drives; default: the drive that\n"
         "                   holds the current folder)\n"
         "  --dir PATH       test in this existing folder instead of a drive\n"
         "  --data D         test data: random bytes (default), all 0x00 or all 0xff\n"
         "  --io M           cached (default): through the page cache, as the window\n"
         "                   measures by default; direct: past it (O_DIRECT), so that\n"
         "                   the drive itself is measured\n"
         "  --pass-ms MS     length of a pass in ms (default: VQX_PASS_MS, else 6000);\n"
         "                   for tests and quick checks only: short passes give\n"
         "                   unsteady figures\n"
         "  --lang STEM      language of the messages: a file STEM.lang of\n"
         "                   VqxResource/language (default: the user's locale)\n"
         "  --json           print the result as one JSON object\n"
         "  --report         print the result as the window's text report (Edit, Copy)\n"
         "  --comment TEXT   the comment line of the report and of the picture\n"
         "  --details        after the report, the latency percentiles of the 4 KB tests\n"
         "  --svg FILE       also write the result as an SVG picture of the window's\n"
         "                   page to FILE (replaced whole, or left as it was on failure)\n"
         "  --list-drives    print the drives (letter, type, file system, mount point,\n"
         "                   test location, size, device), one per line; the device\n"
         "                   is the block device and each physical device behind it\n"
         "                   with its model, transport, sector sizes and capacity\n"
         "  --show-serial    add the devices' serial numbers to the drive list and\n"
         "                   the result (left out by default: results get shared)\n"
         "  --quiet, -q      show no progress and no notices on standard error, only\n"
         "                   failures\n"
         "  --history-file FILE  the run history (default:\n"
         "                   $XDG_DATA_HOME/veskquarrim/history.sqlite3, else\n"
         "                   ~/.local/share/veskquarrim/history.sqlite3)\n"
         "  --store CONNECTION  keep the history on a PostgreSQL server shared by many\n"
         "                   machines (postgresql://USER@HOST/DB or \"host=... dbname=...\",\n"
         "                   TLS and passwords as libpq takes them): each run is sent\n"
         "                   there, and the history's commands work on it; a run the\n"
         "                   server cannot take is kept in the history file marked not\n"
         "                   sent, and sent first by the next run or by --sync\n"
         "  --no-history     do not add this run to the history\n"
         "  --history        list the stored runs, newest first, with their ids\n"
         "  --csv            with --history: the list as CSV\n"
         "  --limit N        with --history: only the newest N runs (with --drive: of\n"
         "                   that drive)\n"
         "  --host NAME      with --history: only the runs of this host\n"
         "  --compare A B    the results of two stored runs side by side, with the\n"
         "                   change from A to B in per cent (an id's first digits do)\n"
         "  --forget ID      delete a run from the history\n"
         "  --sync           send the runs waiting in the history file to the --store\n"
         "                   server, each once\n"
         "  --help           print this text\n"
         "  --version        print the version and how this program was built\n"
         "\n"
         "Rates are in MB/s (1,000,000 bytes per second). \"Drive %\" is the share of the\n"
         "bytes moved that the kernel counted as reaching the drive (unknown where the\n"
         "folder has no block device). Ctrl-C stops the run after its current pass and\n"
         "removes the test file. Every run that finished, or was stopped after finishing\n"
         "a result, is added to the history; when it cannot be, a warning says why and\n"
         "the run still counts.\n"
         "On a terminal, standard error shows one line of progress (test, pass, the\n"
         "current MB/s and the time left), erased when the run ends; elsewhere one\n"
         "line per pass.\n"
         "Exit status: 0 done, 1 failed, 2 bad arguments or an unknown run id,\n"
         "130 stopped.\n";
}

// `why` comes as a bare phrase without program name or line end: "--size needs a value" becomes
// "vqx-cli: --size needs a value" with the hint on a second line.
std::string UsageErrorText(const std::string& why) {
  return "vqx-cli: " + why + "\nTry 'vqx-cli --help' for more information.\n";
}

// Gives the word that --test takes for this value. `test` must be one of the enumerators, as it
// indexes the table directly.
const char* TestSetWord(TestSet test) {
  return bench::BENCH_TESTS[static_cast<std::size_t>(test)].word;
}

// The way back from ParseDataMode: "0xFF" is read as 2 and written as "0xff".
const char* DataModeWord(int32_t mode) {
  switch (mode) {
    case 1:
      return "0x00";
    case 2:
      return "0xff";
    // Values other than 1 and 2 act as random data in a run, so they are named that way too.
    default:
      return "random";
  }
}

}  // namespace vqx::cli
