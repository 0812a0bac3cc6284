/*
 * Pins down the command line's grammar: which words ParseArguments accepts, what each changes in
 * the options, and what it refuses. The tests are mostly tables of argument lines, which Split
 * cuts into words before they are parsed. Accepted lines are compared with the default options
 * plus the expected change, while refused ones must give a reason. The pass length can also come
 * in as a second argument, the value of VQX_PASS_MS, and has its own tables for precedence and
 * range.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vqx::cli {
namespace {

// Cuts at white space only and knows no quotes, so a table line cannot hold an argument with a
// space in it. An empty line gives no words at all, which is the same as no arguments.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The other tests lean on these values: the table of accepted options starts each expectation from
// a default CliOptions.
TEST(CliOptions, DefaultsWithoutArguments) {
  const ParseResult r = ParseArguments({});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.options.test, TestSet::All);
  EXPECT_EQ(r.options.sizeMb, 1000u);
  EXPECT_EQ(r.options.passes, 3);
  // Zero stands for no drive given; a given drive is held as its upper-case letter.
  EXPECT_EQ(r.options.driveLetter, 0);
  EXPECT_TRUE(r.options.dir.empty());
  EXPECT_EQ(r.options.dataMode, 0);
  EXPECT_EQ(r.options.ioMode, 0);
  EXPECT_EQ(r.options.passMs, 6000u);
  EXPECT_FALSE(r.options.json);
  EXPECT_FALSE(r.options.listDrives);
  EXPECT_FALSE(r.options.help);
}

// The arguments, and what they change of the defaults.
struct GoodCase {
  const char* args;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*change)(CliOptions&);
};

TEST(CliOptions, AcceptsEveryOptionInBothForms) {
  // The table mixes "--name value" and "--name=value". It also fixes that test names and data
  // words ignore case, that "0016" is decimal 16 and not octal 14, that a drive may carry a colon,
  // and that a repeated option takes its last value: "--data 0xff --data random" ends at mode 0.
  const GoodCase cases[] = {
      {"--test seq", [](CliOptions& o) { o.test = TestSet::Sequential; }},
      {"--test=512k", [](CliOptions& o) { o.test = TestSet::Random512KB; }},
      {"--test 4K", [](CliOptions& o) { o.test = TestSet::Random4KB; }},
      {"--test 4kqd32", [](CliOptions& o) { o.test = TestSet::Random4KB32QD; }},
      {"--size 64", [](CliOptions& o) { o.sizeMb = 64; }},
      {"--size=0016", [](CliOptions& o) { o.sizeMb = 16; }},
      {"--passes 1", [](CliOptions& o) { o.passes = 1; }},
      {"--passes 9", [](CliOptions& o) { o.passes = 9; }},
      {"--drive d", [](CliOptions& o) { o.driveLetter = 'D'; }},
      {"--drive E:", [](CliOptions& o) { o.driveLetter = 'E'; }},
      {"--dir /tmp/x", [](CliOptions& o) { o.dir = "/tmp/x"; }},
      {"--data 0x00", [](CliOptions& o) { o.dataMode = 1; }},
      {"--data 0xFF", [](CliOptions& o) { o.dataMode = 2; }},
      {"--data 0xff --data random", [](CliOptions& o) { o.dataMode = 0; }},
      {"--pass-ms 300", [](CliOptions& o) { o.passMs = 300; }},
      {"--io direct", [](CliOptions& o) { o.ioMode = 1; }},
      {"--io=Direct --io cached", [](CliOptions& o) { o.ioMode = 0; }},
      {"--lang Japanese", [](CliOptions& o) { o.lang = "Japanese"; }},
      {"--lang=Chinese.Simplified", [](CliOptions& o) { o.lang = "Chinese.Simplified"; }},
      {"--json --list-drives",
       [](CliOptions& o) {
         o.json = true;
         o.listDrives = true;
       }},
      {"--help", [](CliOptions& o) { o.help = true; }},
      {"--list-drives --show-serial",
       [](CliOptions& o) {
         o.listDrives = true;
         o.showSerial = true;
       }},
      {"--version", [](CliOptions& o) { o.version = true; }},
      {"--quiet --json",
       [](CliOptions& o) {
         o.quiet = true;
         o.json = true;
       }},
      {"-q", [](CliOptions& o) { o.quiet = true; }},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.args);
    const ParseResult r = ParseArguments(Split(c.args));
    ASSERT_TRUE(r.ok) << r.error;
    // The expectation is a fresh set of defaults with one change applied. Comparing the fields
    // below therefore also catches an option that alters something besides its own field. A new
    // option needs its own comparison here, or its row proves only that it parses.
    CliOptions e;
    c.change(e);
    EXPECT_EQ(r.options.test, e.test);
    EXPECT_EQ(r.options.sizeMb, e.sizeMb);
    EXPECT_EQ(r.options.passes, e.passes);
    EXPECT_EQ(r.options.driveLetter, e.driveLetter);
    EXPECT_EQ(r.options.dir, e.dir);
    EXPECT_EQ(r.options.dataMode, e.dataMode);
    EXPECT_EQ(r.options.passMs, e.passMs);
    EXPECT_EQ(r.options.json, e.json);
    EXPECT_EQ(r.options.listDrives, e.listDrives);
    EXPECT_EQ(r.options.help, e.help);
    EXPECT_EQ(r.options.lang, e.lang);
    EXPECT_EQ(r.options.ioMode, e.ioMode);
    EXPECT_EQ(r.options.showSerial, e.showSerial);
    EXPECT_EQ(r.options.version, e.version);
    EXPECT_EQ(r.options.quiet, e.quiet);
  }
}

TEST(CliOptions, RefusesBadArguments) {
  // The numbers sit on the edges: passes 0 and 10 are just outside 1 to 9, and 99999999999 does
  // not fit in 32 bits. Signs, units and fractions are refused rather than cut off. A switch such
  // as --json takes no value, and --drive and --dir exclude each other in either order.
  const char* cases[] = {
      "--size 0",
      "--size -5",
      "--size 12MB",
      "--size +4",
      "--size 99999999999",
      "--size",
      "--passes 0",
      "--passes 10",
      "--passes x",
      "--test random",
      "--test",
      "--data 0x01",
      "--drive CD",
      "--drive 1",
      "--dir=",
      "--lang",
      "--lang=",
      "--pass-ms 0",
      "--io",
      "--io odirect",
      "--io=",
      "--pass-ms 1.5",
      "--json=1",
      "--show-serial=yes",
      "--verbose",
      "extra",
      "--drive C --dir /tmp",
      "--dir /tmp --drive=C",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const ParseResult r = ParseArguments(Split(args));
    EXPECT_FALSE(r.ok);
    // A refusal must carry its reason, but the wording is left open here.
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(CliOptions, TheHistorysOptions) {
  struct HistoryCase {
    const char* args;
    HistoryCommand command;
    const char* first;
    const char* second;
  };
  // Run ids come out in lower case, so "0a1B" is expected as "0a1b". Ids of 4 and of 32 hex digits
  // are both accepted, and a command leaves the ids it does not use empty.
  const HistoryCase cases[] = {
      {"--history", HistoryCommand::List, "", ""},
      {"--history --json --drive d --limit 5", HistoryCommand::List, "", ""},
      {"--history --csv", HistoryCommand::List, "", ""},
      {"--compare 0a1B 2c3d4e5f", HistoryCommand::Compare, "0a1b", "2c3d4e5f"},
      {"--compare 0123456789abcdef0123456789abcdef ffff --json", HistoryCommand::Compare,
       "0123456789abcdef0123456789abcdef", "ffff"},
      {"--forget=beef", HistoryCommand::Forget, "beef", ""},
      {"--forget cafe --history-file /tmp/h.sqlite3", HistoryCommand::Forget, "cafe", ""},
      {"--no-history --history-file /tmp/h.sqlite3 --size 8", HistoryCommand::None, "", ""},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.args);
    const ParseResult r = ParseArguments(Split(c.args));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.history, c.command);
    EXPECT_EQ(r.options.runIds[0], c.first);
    EXPECT_EQ(r.options.runIds[1], c.second);
  }
  // The table above compares just the command and its ids, so the filters and the file name are
  // checked separately.
  const ParseResult listed = ParseArguments(Split("--history --drive d --limit 5 --csv"));
  EXPECT_EQ(listed.options.driveLetter, 'D');
  EXPECT_EQ(listed.options.limit, 5u);
  EXPECT_TRUE(listed.options.csv);
  const ParseResult file = ParseArguments(Split("--no-history --history-file /tmp/h.sqlite3"));
  EXPECT_TRUE(file.options.noHistory);
  EXPECT_EQ(file.options.historyFile, "/tmp/h.sqlite3");
  // A run given VQX_PASS_MS=bad is refused; the history's commands run no passes.
  EXPECT_TRUE(ParseArguments(Split("--history"), "bad").ok);
}

TEST(CliOptions, RefusesBadHistoryArguments) {
  // Ids of 3 and of 33 digits fall just outside the accepted lengths, and "xyz1" is not
  // hexadecimal. --compare needs two separate words after it, so its "=" form is refused. The
  // history commands exclude one another, and --csv and --limit mean nothing without --history.
  const char* cases[] = {
      "--compare abcd",
      "--compare",
      "--compare abcd xyz1",
      "--compare=abcd efab",
      "--compare abc defa",
      "--forget",
      "--forget 0123456789abcdef0123456789abcdef0",
      "--forget ab-cd",
      "--history=1",
      "--history --forget abcd",
      "--compare abcd efab --history",
      "--csv",
      "--history --csv --json",
      "--limit 5",
      "--history --limit 0",
      "--history --limit x",
      "--history --report",
      "--forget abcd --json",
      "--history --no-history",
      "--history-file",
      "--history-file=",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const ParseResult r = ParseArguments(Split(args));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
  }
}

// Whatever word the program gives for a test set or a data mode must parse back to the same value,
// so the words can be pasted into a new command line.
TEST(CliOptions, WordsRoundTrip) {
  for (TestSet t : {TestSet::All, TestSet::Sequential, TestSet::Random512KB, TestSet::Random4KB,
                    TestSet::Random4KB32QD}) {
    const ParseResult r = ParseArguments({"--test", TestSetWord(t)});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.options.test, t);
  }
  for (int32_t mode : {0, 1, 2}) {
    const ParseResult r = ParseArguments({"--data", DataModeWord(mode)});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.options.dataMode, mode);
  }
}

// VQX_PASS_MS is the pass length unless --pass-ms gives one.
TEST(CliOptions, PassLengthFromTheEnvironment) {
  // An unset and an empty variable both leave the default of 6000. When --pass-ms is given, the
  // variable is not even checked, so "junk" does no harm; the same holds for calls that run no
  // test, such as --help.
  const struct {
    const char* args;
    const char* variable;
    uint32_t ms;
  } cases[] = {
      {"", nullptr, 6000},
      {"", "", 6000},
      {"", "250", 250},
      {"--test seq", "3600000", 3600000},
      {"--pass-ms 300", "250", 300},
      {"--pass-ms=300", "junk", 300},
      {"--list-drives", "junk", 6000},
      {"--help", "0", 6000},
      {"--version", "junk", 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args) +
                 " with VQX_PASS_MS=" + (c.variable ? c.variable : "(unset)"));
    const ParseResult r = ParseArguments(Split(c.args), c.variable);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.passMs, c.ms);
  }
}

TEST(CliOptions, RefusesABadPassLengthInTheEnvironmentNamingIt) {
  // 3600001 is one above the largest accepted value, and " 300" shows that leading space is not
  // skipped.
  for (const char* variable : {"0", "300ms", "-1", " 300", "3600001", "1.5"}) {
    SCOPED_TRACE(variable);
    const ParseResult r = ParseArguments({"--test", "seq"}, variable);
    EXPECT_FALSE(r.ok);
    // The message must name the variable and quote its value, since the user typed no such option
    // and would otherwise not know where the number came from.
    EXPECT_NE(r.error.find("VQX_PASS_MS=\"" + std::string(variable) + "\""), std::string::npos)
        << r.error;
    EXPECT_NE(r.error.find("from 1 to 3600000"), std::string::npos) << r.error;
  }
}

TEST(CliOptions, UsageErrorIsTheReasonAndWhereTheHelpIs) {
  // The reason is wrapped, not changed: the program's name goes before it and the pointer to
  // --help follows on a line of its own.
  EXPECT_EQ(UsageErrorText("--passes takes a number from 1 to 9"),
            "vqx-cli: --passes takes a number from 1 to 9\n"
            "Try 'vqx-cli --help' for more information.\n");
}

TEST(CliOptions, UsageSaysPassLengthIsForTestsOnly) {
  // Only fragments are looked for, so the help can be reworded around them.
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("--pass-ms"), std::string::npos);
  EXPECT_NE(usage.find("for tests and quick"), std::string::npos);
}

}  // namespace
}  // namespace vqx::cli
