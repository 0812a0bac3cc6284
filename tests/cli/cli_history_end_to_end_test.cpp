// vqx-cli keeps its runs in the history: the real program on real history
// files, and each fault of the file costing the run nothing but a warning.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run_process.h"
#include "support/fault_fs.h"
#include "support/history_fixture.h"

namespace vqx::cli {
namespace {

namespace fs = std::filesystem;
using history::testing::FileBytes;
using history::testing::TempFolder;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;

const std::string CLI = VQX_CLI_PATH;

// A short run of the sequential test in `dir`, its history in `historyFile`.
ProcessResult ShortRun(const std::string& dir, const std::string& historyFile,
                       std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--test", "seq", "--size", "8", "--passes", "1",
                                   "--pass-ms", "100", "--json", "--dir", dir};
  // An empty name leaves the option out, and the program then picks the place of its history
  // itself.
  if (!historyFile.empty()) {
    args.push_back("--history-file");
    args.push_back(historyFile);
  }
  args.insert(args.end(), more.begin(), more.end());
  return RunProcess(CLI, args);
}

// Lists through the program itself, so a test sees the history as a user would. A listing that
// fails is recorded as a test failure, but its output is still returned, because a function with a
// return value cannot use ASSERT.
std::string HistoryCsv(const std::string& historyFile) {
  const ProcessResult listed = RunProcess(CLI, {"--history", "--csv", "--history-file", historyFile});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  return listed.out;
}

// Each run is one line below a header line, so two line ends mean one run. Output with no lines
// gives -1, which no expected count matches.
int RunsIn(const std::string& historyFile) {
  const std::string csv = HistoryCsv(historyFile);
  return static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1;
}

// The number after `key` in `text`, as printed.
std::string NumberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return "(no " + key + ")";
  const std::size_t from = at + key.size();
  // A number that runs to the end of the text makes the search return npos; the length is then
  // larger than what is left, and substr stops at the end. The result stays text, so comparisons
  // are exact to the last printed digit.
  return text.substr(from, text.find_first_not_of("0123456789.", from) - from);
}

TEST(CliHistory, AFinishedRunIsStoredWithItsScoresAndSettings) {
  TempFolder folder;
  const std::string dataHome = folder / "data";
  ProcessOptions withHome;
  // This run gets no --history-file, so it checks the default place below XDG_DATA_HOME. The later
  // runs name the same file explicitly.
  withHome.env = {{"XDG_DATA_HOME", dataHome}};
  const ProcessResult run =
      RunProcess(CLI, {"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "100",
                       "--json", "--dir", folder.Path().string(), "--comment", "first, \"one\""},
                 withHome);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("history"), std::string::npos) << run.err;
  const std::string file = dataHome + "/veskquarrim/history.sqlite3";
  ASSERT_TRUE(fs::exists(file));

  const ProcessResult listed = RunProcess(CLI, {"--history", "--json", "--history-file", file});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const std::string& json = listed.out;
  // The comment given to the run holds a comma and quotes, so its field also shows that the JSON
  // output escapes them.
  for (const char* field :
       {"\"test\":\"seq\"", "\"io\":\"cached\"", "\"data\":\"random\"", "\"size_mb\":8",
        "\"passes\":1", "\"pass_ms\":100", "\"comment\":\"first, \\\"one\\\"\"",
        "\"stopped\":false", "\"version\":\"3.0\""}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
  EXPECT_NE(json.find("\"mount_point\":\""), std::string::npos);
  EXPECT_EQ(NumberAfter(json, "\"result\":\"SequentialRead\",\"test\":\"seq\",\"direction\":"
                              "\"read\",\"mbps\":"),
            NumberAfter(run.out, "\"SequentialRead\":"));
  // Only the sequential test ran, so the first write entry in the listing is the sequential one
  // and the shorter key is enough.
  EXPECT_EQ(NumberAfter(json, "\"direction\":\"write\",\"mbps\":"),
            NumberAfter(run.out, "\"SequentialWrite\":"));
  EXPECT_EQ(json.find("RandomRead512KB"), std::string::npos);  // not run, not stored

  // --no-history stores nothing; nor does a failed run.
  ASSERT_EQ(ShortRun(folder.Path().string(), file, {"--no-history"}).exitCode, 0);
  // With --size counted in MB, 1048576 is 1 TiB, and the run is expected to end with exit code 1.
  // That is checked first, so the count of 1 below shows that neither this run nor the
  // --no-history one was added.
  const ProcessResult failed = RunProcess(
      CLI, {"--test", "seq", "--size", "1048576", "--dir", folder.Path().string(),
            "--history-file", file});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(RunsIn(file), 1);
  // Against a name that does not exist yet, --no-history must not even create the file.
  const std::string other = folder / "other.sqlite3";
  ASSERT_EQ(ShortRun(folder.Path().string(), other, {"--no-history"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(other));
}

TEST(CliHistory, AStoppedRunKeepsTheResultsItFinished) {
  TempFolder folder;
  const std::string file = folder / "history.sqlite3";
  ProcessOptions stop;
  // By the time this line shows, the sequential read and write have their scores and the third
  // result is being measured. The signal therefore lands between finished and unfinished results,
  // and the 400 ms pass leaves it time to arrive.
  stop.signalWhenErrShows = "Random Read 512KB [1/1]";
  stop.signals = {SIGINT};
  const ProcessResult run =
      RunProcess(CLI, {"--test", "all", "--size", "8", "--passes", "1", "--pass-ms", "400",
                       "--dir", folder.Path().string(), "--history-file", file},
                 stop);
  // 130 is 128 plus 2, the number of SIGINT.
  ASSERT_EQ(run.exitCode, 130) << run.err;
  const std::string csv = HistoryCsv(file);
  ASSERT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  const std::string line = csv.substr(csv.find('\n') + 1);
  // ...,stopped,the two sequential scores, nothing for the other six.
  EXPECT_NE(line.find(",1,"), std::string::npos) << line;
  // The eight scores end the line. Six empty ones leave six commas, and with the carriage return
  // and line feed that makes the eight characters compared here. A score stored for the
  // interrupted 512KB read would break up the commas.
  EXPECT_EQ(line.substr(line.size() - 8), ",,,,,,\r\n") << line;
}

struct Fault {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Prepares the history file at `path` (in `folder`); false: the test is skipped.
  std::function<bool(const std::string& folder, const std::string& path)> prepare;
  const char* reason;  // of the warning's second line; "" any
};

// A history of this program's with one run in it.
bool OneRun(const std::string& folder, const std::string& path) {
  return ShortRun(folder, path).exitCode == 0;
}

// Opening creates a missing file. The handle is closed on failure too, since sqlite3_open usually
// hands one out even then, and closing a null handle does nothing.
bool Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

class CliHistoryFault : public ::testing::TestWithParam<Fault> {};

TEST_P(CliHistoryFault, TheRunIsPrintedAsEverWithAWarningAndTheFileKeepsItsBytes) {
  TempFolder folder;
  const std::string dir = folder.Path().string();
  const std::string path = folder / "history.sqlite3";
  if (!GetParam().prepare(dir, path)) GTEST_SKIP() << "not possible on this machine";
  // Taken after the preparation, so the comparison at the end covers only what the run under test
  // does to the file.
  const std::string before = FileBytes(path);
  const ProcessResult run = ShortRun(dir, path);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // nothing may come before the JSON on standard output.
  EXPECT_EQ(run.out.rfind("{\"test\":\"seq\"", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\"SequentialWrite\":"), std::string::npos);
  const std::string warning = "vqx-cli: The run could not be added to the history.\nvqx-cli: " +
                              std::string(GetParam().reason);
  EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
  // The path must close a line of the warning. For a fault with an empty reason, this and the
  // opening of the second line are what is checked.
  EXPECT_NE(run.err.find(": " + path + "\n"), std::string::npos) << run.err;
  EXPECT_EQ(FileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliHistoryFault,
    ::testing::Values(
        Fault{"NotADatabase",
              [](const std::string&, const std::string& path) {
                // The temporary stream is closed at the end of this statement, so the bytes are in
                // the file before the program runs.
                std::ofstream(path) << std::string(5000, '#');
                return true;
              },
              "Not a history file"},
        Fault{"NewerSchema",
              [](const std::string& folder, const std::string& path) {
                // Leaving WAL mode brings the whole history into the one file, so the byte
                // comparison covers it. The version number is then raised to 99 to stand for a
                // later schema.
                return OneRun(folder, path) &&
                       Sql(path, "PRAGMA journal_mode = DELETE; PRAGMA user_version = 99");
              },
              "Written by a newer version of the program (read only)"},
        Fault{"AFolderInItsPlace",
              [](const std::string&, const std::string& path) {
                return fs::create_directory(path);
              },
              ""}),
    [](const ::testing::TestParamInfo<Fault>& fault) { return std::string(fault.param.name); });

TEST(CliHistory, TheWarningIsInTheUsersLanguage) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  std::ofstream(path) << std::string(5000, '#');
  const ProcessResult run = ShortRun(folder.Path().string(), path, {"--lang", "German"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("vqx-cli: Der Lauf konnte nicht in den Verlauf aufgenommen werden.\n"
                         "vqx-cli: Keine Verlaufsdatei: " + path),
            std::string::npos)
      << run.err;
}

TEST(CliHistory, AReadOnlyFileIsNotWritten) {
  TempFolder folder;
  const std::string dir = folder.Path().string();
  // The history gets a folder of its own, so that the test file can still be written in `dir` once
  // this one is read only.
  const std::string store = folder / "ro";
  fs::create_directory(store);
  const std::string path = store + "/history.sqlite3";
  // Root writes any file it may name, so as root the folder becomes a
  // read-only file system; otherwise file and folder lose their write bits.
  const bool root = geteuid() == 0;
  if (root && mount("tmpfs", store.c_str(), "tmpfs", 0, "size=4m") != 0) {
    GTEST_SKIP() << "no tmpfs to mount read only";
  }
  // The first run has to be stored while the place is still writable; it is the one that must
  // survive and be listed.
  ASSERT_TRUE(OneRun(dir, path));
  const std::string before = FileBytes(path);
  if (root) {
    ASSERT_EQ(mount(nullptr, store.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The folder loses its write bit as well because SQLite creates its journal or log files next
    // to the database.
    ASSERT_EQ(chmod(store.c_str(), 0555), 0);
  }
  const ProcessResult run = ShortRun(dir, path);
  const int listed = RunsIn(path);  // what cannot be written still lists
  // Read before the clean-up, because unmounting the tmpfs takes the history file with it.
  const std::string after = FileBytes(path);
  if (root) {
    umount2(store.c_str(), MNT_DETACH);
  } else {
    // Without its write bit the folder's contents could not be deleted with the temporary folder.
    // The file may stay at 0444, since deleting it needs write permission on the folder only.
    chmod(store.c_str(), 0755);
  }
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"test\":\"seq\"", 0), 0u) << run.out;
  // The two set-ups fail with different system errors: EROFS from the remounted file system,
  // EACCES from the missing permission bits.
  const std::string reason = root ? "Read-only file system" : "Permission denied";
  EXPECT_NE(run.err.find("vqx-cli: The run could not be added to the history.\nvqx-cli: " +
                         reason + ": " + path + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(after, before);
  EXPECT_EQ(listed, 1);
}

TEST(CliHistory, ALockHeldPastTheTimeoutCostsOnlyTheHistory) {
  TempFolder folder;
  const std::string dir = folder.Path().string();
  const std::string path = folder / "history.sqlite3";
  ASSERT_TRUE(OneRun(dir, path));
  // The run is in the log; copied into the file now, the holder's close below
  // has nothing to copy.
  ASSERT_TRUE(Sql(path, "PRAGMA wal_checkpoint(TRUNCATE)"));
  const std::string before = FileBytes(path);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take no lock until the first
  // statement, and the run could store its result.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const ProcessResult run = ShortRun(dir, path);  // waits out its busy timeout
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"test\":\"seq\"", 0), 0u) << run.out;
  EXPECT_NE(run.err.find("vqx-cli: The run could not be added to the history.\n"
                         "vqx-cli: Locked by another program for too long: " + path + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(RunsIn(path), 1);
}

TEST(CliHistory, AFullDiskCostsOnlyTheHistory) {
  // Inside this test `fs` is the fault file system and hides the namespace alias of the same name.
  vqx::testing::FaultFs fs;
  VQX_REQUIRE_FAULT_FS(fs);
  TempFolder folder;
  const std::string dir = folder.Path().string();
  // The first run reaches the history through the source folder rather than the mount, while the
  // file is still in WAL mode.
  ASSERT_TRUE(OneRun(dir, fs.Source() + "/history.sqlite3"));
  // The fault file system opens every file for direct I/O, which refuses the
  // shared mapping of WAL's index; with a rollback journal the run's writes
  // reach it all the same.
  ASSERT_TRUE(Sql(fs.Source() + "/history.sqlite3", "PRAGMA journal_mode = DELETE"));
  const std::string path = fs.Mount() + "/history.sqlite3";
  const std::string before = FileBytes(path);
  // No byte more may be written through the mount. The run's test file lies in the temporary
  // folder outside it, so only the history meets the full disk.
  ASSERT_TRUE(fs.Command("enospc 0"));
  const ProcessResult run = ShortRun(dir, path);
  // The fault is lifted before the file is read and listed again, so those steps do not run into
  // it.
  ASSERT_TRUE(fs.Command("reset"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"test\":\"seq\"", 0), 0u) << run.out;
  EXPECT_NE(run.err.find("vqx-cli: The run could not be added to the history.\n"
                         "vqx-cli: No space left on device: " + path + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(RunsIn(path), 1);
}

TEST(CliHistory, EightRunsAtOnceAreAllStored) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  std::vector<std::thread> runs;
  // Sized before the threads start: each thread writes its own element, and the vector does not
  // move while they run.
  std::vector<ProcessResult> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string dir = folder / ("run" + std::to_string(i));
    fs::create_directory(dir);
    // The loop's variables are captured by copy because they end with each turn, while the thread
    // goes on. Each run has its own folder for the test file, so the history is what they share.
    runs.emplace_back([&results, i, dir, path] { results[i] = ShortRun(dir, path); });
  }
  for (std::thread& run : runs) run.join();
  for (const ProcessResult& result : results) {
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A warning would mean that a run gave up on the lock instead of waiting for its turn.
    EXPECT_EQ(result.err.find("history"), std::string::npos) << result.err;
  }
  EXPECT_EQ(RunsIn(path), 8);
}

}  // namespace
}  // namespace vqx::cli
