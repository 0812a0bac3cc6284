// The SQLite file itself: its schema and versions, and the faults of a file
// that cannot be written, each leaving the file's bytes as they were.

#include "history/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/history_fixture.h"
#include "support/fault_fs.h"

namespace vqx::history {
namespace {

using testing::FileBytes;
using testing::SampleRun;
using testing::TempFolder;

// A connection of the tests' own, as another program would hold one.
class RawDb {
 public:
  // Creates the file if it is missing. SQLite normally hands back a handle even when opening
  // fails, so the destructor closes it in either case.
  explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same handle twice.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  bool Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Gives the first column of the first row as text. A failed statement, no row and NULL all give
  // an empty string, so compare with a value that is not empty.
  std::string One(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
      // Copied before the statement is finalized, because that frees the text.
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Passing another schema lets a test act as an older or a newer build of the program on the same
// file.
Found<std::unique_ptr<HistoryStore>> Open(const std::string& path, int busyMs = 3000,
                                          std::span<const Migration> schema = CURRENT_SCHEMA) {
  SqliteOptions options;
  options.busyTimeoutMs = busyMs;
  options.schema = schema;
  return OpenSqliteHistory(path, Access::ReadWrite, options);
}

// A file of this program's version holding one run, closed again.
void StoreOne(const std::string& path) {
  // ASSERT in a helper leaves only the helper. The calling test goes on after a failure here,
  // though it is still marked as failed.
  Found<std::unique_ptr<HistoryStore>> store = Open(path);
  ASSERT_TRUE(store) << store.error().message();
  ASSERT_TRUE((*store)->Add(SampleRun(1)));
}

TEST(SqliteStore, ANewFileGetsTheSchemaInItsFolder) {
  TempFolder folder;
  // Neither folder exists yet, so the store has to make both.
  const std::string path = folder / "data/veskquarrim/history.sqlite3";
  StoreOne(path);
  RawDb db(path);
  EXPECT_EQ(db.One("PRAGMA user_version"), std::to_string(CURRENT_SCHEMA.back().version));
  // WAL mode is recorded in the file itself, which is why this separate connection sees it.
  EXPECT_EQ(db.One("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.One("SELECT count(*) FROM runs"), "1");
  EXPECT_EQ(db.One("SELECT count(*) FROM results"), "8");
  EXPECT_EQ(db.One("SELECT test || ' ' || direction FROM results WHERE slot = 7"),
            "4kqd32 write");
  struct stat info {};
  ASSERT_EQ(stat((folder / "data/veskquarrim").c_str(), &info), 0);
  // The mask removes the file type bits. The folder must be open to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SqliteStore, AnOlderFileIsMigratedKeepingItsRuns) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  {
    // A file of the first version.
    Found<std::unique_ptr<HistoryStore>> first =
        Open(path, 3000, std::span<const Migration>(SCHEMA_MIGRATIONS, 1));
    ASSERT_TRUE(first) << first.error().message();
    ASSERT_TRUE((*first)->Add(SampleRun(1)));
  }
  // A second step of the test's own takes the place of the program's later ones. SQLite accepts a
  // new NOT NULL column only with a default that is not NULL, and that default fills the rows
  // already there.
  const Migration withVersion2[] = {
      SCHEMA_MIGRATIONS[0], {2, "ALTER TABLE runs ADD COLUMN kernel TEXT NOT NULL DEFAULT ''"}};
  {
    Found<std::unique_ptr<HistoryStore>> store = Open(path, 3000, withVersion2);
    ASSERT_TRUE(store) << store.error().message();
    EXPECT_FALSE((*store)->WriteRefusal());
    Found<RunRecord> kept = (*store)->Get(SampleRun(1).id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, SampleRun(1));
    // The store's insert does not know the new column, so it relies on the default.
    EXPECT_TRUE((*store)->Add(SampleRun(2)));
  }
  RawDb db(path);
  EXPECT_EQ(db.One("PRAGMA user_version"), "2");
  // count(kernel) skips NULL, so 2 shows that both the migrated row and the new one have a value.
  EXPECT_EQ(db.One("SELECT count(kernel) FROM runs"), "2");
}

TEST(SqliteStore, ANewerSchemaIsReadOnly) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  StoreOne(path);
  {
    RawDb db(path);
    const std::string newer = std::to_string(CURRENT_SCHEMA.back().version + 1);
    // Leaving WAL mode folds the log into the main file, so the bytes read next are the whole
    // database. The version is set one above the newest this program knows.
    ASSERT_TRUE(db.Exec("PRAGMA journal_mode = DELETE; PRAGMA user_version = " + newer));
  }
  const std::string before = FileBytes(path);
  {
    // The scope ends before the bytes are compared, so whatever closing the store might write is
    // covered as well.
    Found<std::unique_ptr<HistoryStore>> store = Open(path);
    ASSERT_TRUE(store) << store.error().message();
    EXPECT_EQ((*store)->WriteRefusal(), HistoryError::NewerSchema);
    Found<std::vector<RunRecord>> runs = (*store)->List({});
    ASSERT_TRUE(runs) << runs.error().message();
    EXPECT_EQ(runs->size(), 1u);
    EXPECT_EQ((*store)->Add(SampleRun(2)).error(), HistoryError::NewerSchema);
    EXPECT_EQ((*store)->Forget(SampleRun(1).id).error(), HistoryError::NewerSchema);
  }
  EXPECT_EQ(FileBytes(path), before);
  // Switching to WAL on open would rewrite the file's header, so a file of a newer version must
  // keep the journal mode it had.
  EXPECT_EQ(RawDb(path).One("PRAGMA journal_mode"), "delete");
}

TEST(SqliteStore, AFileThatIsNoDatabaseIsRefusedUntouched) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  std::string text(8192, 'x');
  // Replaces 20 characters with 20, so the size stays 8192. The start is not the 16-byte header
  // that every SQLite file begins with.
  text.replace(0, 20, "my notes, not a db\n\n");
  std::ofstream(path, std::ios::binary) << text;
  Found<std::unique_ptr<HistoryStore>> store = Open(path);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), HistoryError::NotADatabase);
  EXPECT_EQ(FileBytes(path), text);
  // Refusing the file must not leave a log beside it either.
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

TEST(SqliteStore, ALockHeldPastTheTimeoutRefusesTheRunUntilItIsLetGo) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  StoreOne(path);
  const std::string before = FileBytes(path);
  RawDb holder(path);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
  // and the store's Add would succeed.
  ASSERT_TRUE(holder.Exec("BEGIN IMMEDIATE"));
  Found<std::unique_ptr<HistoryStore>> store = Open(path, 150);
  ASSERT_TRUE(store) << store.error().message();  // reading waits for no writer
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ((*store)->Add(SampleRun(2)).error(), HistoryError::Busy);
  // The Add must have waited out its 150 ms and not failed at the first try. The bound is 10 ms
  // lower to leave room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
  EXPECT_EQ(FileBytes(path), before);
  ASSERT_TRUE(holder.Exec("COMMIT"));
  // The same store object works once the lock is gone, so Busy does not spoil it for later calls.
  EXPECT_TRUE((*store)->Add(SampleRun(2)));
}

// Runs `body` as a user who may not write the file: root may write any file,
// so as root it runs in a child that is "nobody". Returns its exit code.
template <typename Body>
int AsUserWithoutWriteAccess(Body body) {
  if (geteuid() != 0) return body();
  // Only the exit code comes back from the child. A failed EXPECT there would be lost to the
  // parent, so the body reports its failures as numbers.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // 99 marks a failed switch, apart from the body's own codes.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    // _exit skips the exit handlers and static destructors that the child inherited from the test
    // program.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // 98 stands for a child that did not exit normally, such as one killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(SqliteStore, AReadOnlyFileListsButRefusesToStore) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  StoreOne(path);
  const std::string before = FileBytes(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);  // room for the reader's shared memory file
  const int code = AsUserWithoutWriteAccess([&] {
    Found<std::unique_ptr<HistoryStore>> store = Open(path);
    if (!store) return 1;
    // The file is opened for reading and writing, yet missing write permission must give a
    // readable store with a refusal and not a failed open.
    if ((*store)->WriteRefusal() != std::errc::permission_denied) return 2;
    Found<std::vector<RunRecord>> runs = (*store)->List({});
    if (!runs || runs->size() != 1) return 3;
    if ((*store)->Add(SampleRun(2)).error() != std::errc::permission_denied) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0) << "1 not opened, 2 not refused, 3 not listed, 4 stored";
  EXPECT_EQ(FileBytes(path), before);
}

TEST(SqliteStore, AFolderThatCannotBeMadeIsTheCause) {
  TempFolder folder;
  // A plain file stands where a folder is needed, so making the folders below it fails with
  // ENOTDIR, for root as well.
  std::ofstream(folder / "file") << "x";
  Found<std::unique_ptr<HistoryStore>> store = Open(folder / "file/veskquarrim/history.sqlite3");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), std::errc::not_a_directory);
}

TEST(SqliteStore, AFullDiskRefusesTheRunAndKeepsTheFile) {
  vqx::testing::FaultFs fs;
  VQX_REQUIRE_FAULT_FS(fs);
  // The file is prepared in the source folder, beneath the fault layer, and from then on read and
  // written through the mount.
  StoreOne(fs.Source() + "/history.sqlite3");
  // The fault file system opens every file for direct I/O, which refuses the
  // shared mapping of WAL's index (ENODEV); with a rollback journal the
  // store's writes reach it all the same.
  ASSERT_TRUE(RawDb(fs.Source() + "/history.sqlite3").Exec("PRAGMA journal_mode = DELETE"));
  const std::string path = fs.Mount() + "/history.sqlite3";
  const std::string before = FileBytes(path);
  // If this read had failed, two empty strings would later compare equal and prove nothing.
  ASSERT_FALSE(before.empty());
  Found<std::unique_ptr<HistoryStore>> store = Open(path);
  ASSERT_TRUE(store) << store.error().message();
  // From here until the reset, writes through the mount fail for lack of space.
  ASSERT_TRUE(fs.Command("enospc 0"));
  const Status added = (*store)->Add(SampleRun(2));
  EXPECT_EQ(added.error(), std::errc::no_space_on_device) << added.error().message();
  store = Open(path);  // the store closed, its log gone
  ASSERT_TRUE(fs.Command("reset"));
  // Equal bytes show that the half-made transaction was undone and not left in part.
  EXPECT_EQ(FileBytes(path), before);
  Found<std::unique_ptr<HistoryStore>> again = Open(path);
  ASSERT_TRUE(again) << again.error().message();
  Found<std::vector<RunRecord>> runs = (*again)->List({});
  ASSERT_TRUE(runs);
  EXPECT_EQ(runs->size(), 1u);
}

TEST(SqliteStore, RunsNotSentAreKeptMarkedUntilSentAndAFirstVersionFileGetsTheMark) {
  TempFolder folder;
  const std::string path = folder / "history.sqlite3";
  {
    Found<std::unique_ptr<HistoryStore>> first =
        Open(path, 3000, std::span<const Migration>(SCHEMA_MIGRATIONS, 1));
    ASSERT_TRUE(first) << first.error().message();
    ASSERT_TRUE((*first)->Add(SampleRun(1)));
  }
  // Opening with the current schema brings the first version's file up to date. Run 1 was stored
  // without a mark and must not appear among the waiting runs.
  Found<std::unique_ptr<HistoryStore>> store = Open(path);
  ASSERT_TRUE(store) << store.error().message();
  UnsentRuns* unsent = UnsentRunsOf(**store);
  ASSERT_NE(unsent, nullptr);
  // The later sample goes in first, so the order checked below must come from the runs' times and
  // not from the order of insertion.
  ASSERT_TRUE(unsent->AddUnsent(SampleRun(3)));
  ASSERT_TRUE(unsent->AddUnsent(SampleRun(2)));
  ASSERT_TRUE(unsent->AddUnsent(SampleRun(2)));  // kept once, marked once

  Found<std::vector<RunRecord>> waiting = unsent->Unsent();
  ASSERT_TRUE(waiting) << waiting.error().message();
  ASSERT_EQ(waiting->size(), 2u);
  EXPECT_EQ((*waiting)[0], SampleRun(2));  // oldest first
  EXPECT_EQ((*waiting)[1], SampleRun(3));

  ASSERT_TRUE(unsent->MarkSent(SampleRun(2).id));
  waiting = unsent->Unsent();
  ASSERT_TRUE(waiting);
  ASSERT_EQ(waiting->size(), 1u);
  EXPECT_EQ(waiting->front().id, SampleRun(3).id);
  // Sent or not, every run is in the history.
  Found<std::vector<RunRecord>> all = (*store)->List({});
  ASSERT_TRUE(all);
  // Run 1 from the first version, run 2 now sent and run 3 still waiting.
  EXPECT_EQ(all->size(), 3u);
  // Forgetting a run forgets its mark.
  ASSERT_TRUE((*store)->Forget(SampleRun(3).id));
  waiting = unsent->Unsent();
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(waiting->empty());
}

}  // namespace
}  // namespace vqx::history
