/*
 * Runs the history commands as a user would type them, against a real SQLite file in a temporary
 * folder. The fixture stores three runs, and each test splits a command line into words, parses it
 * and hands the options to the command together with a database path. What comes back is checked
 * as an exit code, the text for output and the text for errors. Bad ids count as bad arguments,
 * while a file that cannot be read or changed counts as a failure.
 */
#include "cli/history_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "history/sqlite_store.h"
#include "support/history_fixture.h"

namespace vqx::cli {
namespace {

using history::testing::FileBytes;
using history::testing::SampleRun;
using history::testing::TempFolder;

// The first field of every line after the CSV's header.
std::vector<std::string> CsvIds(const std::string& csv) {
  std::vector<std::string> ids;
  std::istringstream in(csv);
  std::string line;
  // Reads the header away, so that its first field is not taken for an id.
  std::getline(in, line);
  while (std::getline(in, line)) ids.push_back(line.substr(0, line.find(',')));
  return ids;
}

// The store is opened just for filling and is local to SetUp, so the commands under test open the
// file themselves.
class HistoryCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = history::OpenSqliteHistory(path_, history::Access::ReadWrite);
    ASSERT_TRUE(store) << store.error().message();
    for (int n = 1; n <= 3; ++n) {
      history::RunRecord run = SampleRun(n);
      // Run 2 moves to drive C while runs 1 and 3 stay on the samples' drive D, which gives the
      // drive filter something to leave out.
      if (n == 2) run.drive = {"C", "/", "ext4", "/dev/sda1", ""};
      ASSERT_TRUE((*store)->Add(run));
    }
  }

  // Words are split at white space, so an argument with a space in it cannot be passed this way.
  // The database path is therefore a parameter of its own, and an empty one means the fixture's
  // file. A parse error is recorded as a failure, but the command still runs.
  CommandOutput Run(const std::string& args, const std::string& path = "") {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    const ParseResult parsed = ParseArguments(words);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return RunHistoryCommand(parsed.options, path.empty() ? path_ : path);
  }

  // Must stay declared before path_, whose initial value is built from it: members are set up in
  // the order of their declaration.
  TempFolder folder_;
  const std::string path_ = folder_ / "history.sqlite3";
};

TEST_F(HistoryCommandsTest, ListsNewestFirstByDriveAndLimit) {
  const CommandOutput all = Run("--history --csv");
  ASSERT_EQ(all.exitCode, EXIT_OK) << all.err;
  EXPECT_EQ(CsvIds(all.out), (std::vector<std::string>{SampleRun(3).id, SampleRun(2).id,
                                                         SampleRun(1).id}));
  // Drive D has runs 3 and 1; the limit of 1 keeps the newer.
  EXPECT_EQ(CsvIds(Run("--history --csv --drive D --limit 1").out),
            std::vector<std::string>{SampleRun(3).id});
  EXPECT_EQ(CsvIds(Run("--history --csv --drive C").out),
            std::vector<std::string>{SampleRun(2).id});
  const CommandOutput table = Run("--history");
  EXPECT_NE(table.out.find(SampleRun(1).id + "  2026-12-01T10:01:00Z  D: /mnt/data"),
            std::string::npos)
      << table.out;
}

TEST_F(HistoryCommandsTest, AMissingFileIsAnEmptyHistoryAndIsNotCreated) {
  // Even the folder of this file does not exist, so the check at the end covers both the folder
  // and the file.
  const std::string missing = folder_ / "none/history.sqlite3";
  const CommandOutput listed = Run("--history --json", missing);
  EXPECT_EQ(listed.exitCode, EXIT_OK);
  EXPECT_EQ(listed.out, "[]\n");
  // Neither id exists, and the message names the first.
  const CommandOutput compared = Run("--compare abcd ef01", missing);
  EXPECT_EQ(compared.exitCode, EXIT_BAD_ARGUMENTS);
  EXPECT_EQ(compared.err, "no run in the history has the id \"abcd\" (see --history)");
  EXPECT_EQ(Run("--forget abcd", missing).exitCode, EXIT_BAD_ARGUMENTS);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none"));
}

// The change is measured against A: from 101 to 103 is 2 / 101 = 1.98 %, which the table rounds to
// +2.0 % and the JSON keeps with two decimals.
TEST_F(HistoryCommandsTest, ComparesTwoRunsByTheirIdsOrFirstDigits) {
  const std::string a = SampleRun(1).id;  // "...a5a50001"
  const std::string b = SampleRun(3).id;
  const CommandOutput table = Run("--compare " + a + " " + b);
  ASSERT_EQ(table.exitCode, EXIT_OK) << table.err;
  // Slot 0: 101 against 103 MB/s.
  EXPECT_NE(table.out.find("Sequential 1MiB read         101.00      103.00     +2.0 %"),
            std::string::npos)
      << table.out;
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // table begins with A's id.
  EXPECT_EQ(table.out.rfind("A: " + a, 0), 0u);
  // All ids of the samples begin alike: the first digits must tell them apart.
  const CommandOutput ambiguous = Run("--compare 0000 " + b);
  EXPECT_EQ(ambiguous.exitCode, EXIT_BAD_ARGUMENTS);
  EXPECT_EQ(ambiguous.err, "the id \"0000\" begins 3 runs' ids; give more of its digits");
  // An id of full length that belongs to no run: the message must repeat it whole.
  const CommandOutput unknown = Run("--compare " + a + " 0123456789abcdef0123456789abcdef");
  EXPECT_EQ(unknown.exitCode, EXIT_BAD_ARGUMENTS);
  EXPECT_NE(unknown.err.find("\"0123456789abcdef0123456789abcdef\""), std::string::npos);
  const CommandOutput json = Run("--compare " + a + " " + b + " --json");
  ASSERT_EQ(json.exitCode, EXIT_OK) << json.err;
  EXPECT_NE(json.out.find("{\"result\":\"SequentialRead\",\"a_mbps\":101.000,\"b_mbps\":103.000,"
                          "\"change_percent\":1.98}"),
            std::string::npos)
      << json.out;
}

TEST_F(HistoryCommandsTest, ForgetRemovesOneRun) {
  const CommandOutput forgotten = Run("--forget " + SampleRun(2).id);
  ASSERT_EQ(forgotten.exitCode, EXIT_OK) << forgotten.err;
  EXPECT_EQ(forgotten.out, "");
  EXPECT_EQ(CsvIds(Run("--history --csv").out),
            (std::vector<std::string>{SampleRun(3).id, SampleRun(1).id}));
  // The run is gone by now, so the same id has become an unknown one.
  EXPECT_EQ(Run("--forget " + SampleRun(2).id).exitCode, EXIT_BAD_ARGUMENTS);
}

// Two files the program must not touch: one that is no database at all, and one marked with a
// higher version than it writes. The first cannot even be listed; the second can be listed but not
// changed.
TEST_F(HistoryCommandsTest, AHistoryThatCannotBeReadOrChangedSaysWhyAndStaysAsItIs) {
  const std::string notes = folder_ / "notes.txt";
  std::ofstream(notes) << std::string(4096, 'n');
  const CommandOutput listed = Run("--history", notes);
  EXPECT_EQ(listed.exitCode, EXIT_FAILED);
  EXPECT_EQ(listed.err, "the history could not be read\nNot a history database: " + notes);
  EXPECT_EQ(FileBytes(notes), std::string(4096, 'n'));

  {
    auto store = history::OpenSqliteHistory(path_, history::Access::ReadWrite);
    ASSERT_TRUE(store);
  }
  // As a newer program leaves it.
  ASSERT_EQ(std::system(("python3 -c \"import sqlite3; c = sqlite3.connect('" + path_ +
                         "'); c.execute('PRAGMA user_version = 7'); c.commit()\"")
                            .c_str()),
            0);
  // Taken after the version was raised, so a difference at the end could only come from the
  // commands run in between.
  const std::string before = FileBytes(path_);
  EXPECT_EQ(CsvIds(Run("--history --csv").out).size(), 3u);  // a newer program's file lists
  // The id exists, so the refusal is about the file and gives a failure, not bad arguments.
  const CommandOutput refused = Run("--forget " + SampleRun(1).id);
  EXPECT_EQ(refused.exitCode, EXIT_FAILED);
  EXPECT_EQ(refused.err, "the run could not be removed from the history\n"
                         "Written by a newer version of the program (read only): " + path_);
  EXPECT_EQ(FileBytes(path_), before);
}

}  // namespace
}  // namespace vqx::cli
