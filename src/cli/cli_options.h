#pragma once
// The command line of vqx-cli.

#include <cstdint>
#include <string>
#include <vector>

namespace vqx::cli {

// In the order of bench::BENCH_TESTS, whose entries they name.
enum class TestSet { All, Sequential, Random512KB, Random4KB, Random4KB32QD };

// What vqx-cli does with the run history instead of a run.
enum class HistoryCommand { None, List, Compare, Forget, Sync };

struct CliOptions {
  TestSet test = TestSet::All;
  uint32_t sizeMb = 1000;
  int32_t passes = 3;    // 1..9
  char driveLetter = 0;  // 0: the drive holding the current folder
  std::string dir;       // non-empty: run in this folder instead of a drive
  int32_t dataMode = 0;  // 0 random, 1 all 0x00, 2 all 0xFF
  int32_t ioMode = 0;    // 0 cached, 1 direct
  uint32_t passMs = 6000;
  std::string lang;  // non-empty: the stem of the language of the messages
  bool json = false;
  bool listDrives = false;
  bool report = false;  // the result report in place of the table
  std::string comment;  // the report's (and the picture's) comment line
  std::string svg;      // non-empty: write the result as an SVG picture here
  bool details = false;  // with report: the latency percentiles after it
  bool showSerial = false;  // the drives' serial numbers in the output
  bool help = false;
  bool version = false;
  bool quiet = false;  // standard error shows failures only
  // The run history: where it is ("" the user's data folder), and whether a
  // run is stored in it.
  std::string historyFile;
  // A shared server that keeps the history in place of the file (a libpq
  // connection string or postgresql:// URI); the file then holds only the
  // runs the server could not take yet.
  std::string store;
  std::string host;         // with --history: only this host's runs
  bool noHistory = false;
  HistoryCommand history = HistoryCommand::None;
  bool csv = false;         // with --history
  uint32_t limit = 0;       // with --history: the newest this many; 0 all
  std::string runIds[2];    // --compare's two, --forget's one: ids or their first digits
};

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_BAD_ARGUMENTS = 2;
inline constexpr int EXIT_STOPPED = 130;

struct ParseResult {
  CliOptions options;
  bool ok = false;
  std::string error;  // why the arguments were refused (ok false)
};

// Parses the arguments after the program name. "--name value" and
// "--name=value" are both accepted; a later option replaces an earlier one.
// `passMsVariable` is the value of VQX_PASS_MS (null or empty when unset):
// the pass length of a run unless --pass-ms gives one; a bad value refuses
// the run (not --help or --list-drives, which run no passes).
ParseResult ParseArguments(const std::vector<std::string>& args,
                           const char* passMsVariable = nullptr);

std::string UsageText();

// What a refused command line prints on standard error: the reason, and
// where the usage is, in two lines.
std::string UsageErrorText(const std::string& why);

// "all", "seq", "512k", "4k", "4kqd32" and "random", "0x00", "0xff": the words of the command line.
const char* TestSetWord(TestSet test);
const char* DataModeWord(int32_t mode);

}  // namespace vqx::cli
