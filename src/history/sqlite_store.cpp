#include "history/sqlite_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <unordered_map>
#include <utility>

#include "history/stored_columns.h"
#include "platform/config_dir.h"

namespace vqx::history {
namespace {

// The cause of a failed SQLite call: the system's errno where the library
// met one in a file call (a full disk, a read-only file system, a missing
// folder), else the history's own reason for the library's code.
std::error_code CauseOf(sqlite3* db, int code) {
  const int primary = code & 0xFF;
  const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
  const bool fileCall = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                        primary == SQLITE_FULL || primary == SQLITE_READONLY ||
                        primary == SQLITE_PERM;
  if (fileCall && system != 0) return {system, std::system_category()};
  switch (primary) {
    case SQLITE_NOTADB:
      return HistoryError::NotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HistoryError::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return HistoryError::ReadOnly;
    case SQLITE_FULL:
      // A short write leaves errno unset; the library then only knows the disk is full.
      return std::make_error_code(std::errc::no_space_on_device);
    case SQLITE_CORRUPT:
      return HistoryError::Corrupt;
    default:
      return HistoryError::Failed;
  }
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    code_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return code_ == SQLITE_OK || code_ == SQLITE_ROW || code_ == SQLITE_DONE; }
  std::error_code Cause() const { return CauseOf(db_, code_); }
  int Code() const { return code_; }

  void Bind(int index, const std::string& text) {
    if (Ok()) {
      code_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT);
    }
  }
  void Bind(int index, int64_t value) {
    if (Ok()) code_ = sqlite3_bind_int64(statement_, index, value);
  }
  void Bind(int index, double value) {
    if (Ok()) code_ = sqlite3_bind_double(statement_, index, value);
  }
  void Bind(int index, const std::optional<double>& value) {
    if (!Ok()) return;
    code_ = value ? sqlite3_bind_double(statement_, index, *value)
                  : sqlite3_bind_null(statement_, index);
  }
  void BindOptional(int index, bool present, uint64_t value) {
    if (!Ok()) return;
    code_ = present ? sqlite3_bind_int64(statement_, index, static_cast<int64_t>(value))
                    : sqlite3_bind_null(statement_, index);
  }

  // True while there is a row; after the last, Ok() tells whether all went well.
  bool Step() {
    if (!Ok()) return false;
    code_ = sqlite3_step(statement_);
    return code_ == SQLITE_ROW;
  }
  void Reset() {
    sqlite3_reset(statement_);
    code_ = SQLITE_OK;
  }

  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  bool Flag(int column) const { return Int(column) != 0; }
  std::optional<double> OptionalReal(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Real(column);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int code_ = SQLITE_OK;
};

Status Execute(sqlite3* db, const char* sql) {
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return CauseOf(db, code);
  return {};
}

Found<int> UserVersion(sqlite3* db) {
  Statement query(db, "PRAGMA user_version");
  if (!query.Step()) return query.Ok() ? std::error_code(HistoryError::Failed) : query.Cause();
  return static_cast<int>(query.Int(0));
}

constexpr const char* FILTER =
    "(?1 = '' OR drive_letter = ?1 OR mount_point = ?1 OR block_device = ?1) "
    "AND (?2 = '' OR host = ?2) ORDER BY started_at DESC, seq DESC LIMIT ?3";

class SqliteStore final : public HistoryStore, public UnsentRuns {
 public:
  SqliteStore(sqlite3* db, bool empty, std::error_code refusal)
      : db_(db), empty_(empty), refusal_(refusal) {}
  ~SqliteStore() override { sqlite3_close_v2(db_); }

  Status Add(const RunRecord& run) override {
    if (refusal_) return refusal_;
    if (Status begun = Execute(db_, "BEGIN IMMEDIATE"); !begun) return begun;
    Status added = Insert(run);
    if (added) added = Execute(db_, "COMMIT");
    if (!added) (void)Execute(db_, "ROLLBACK");
    return added;
  }

  Found<std::vector<RunRecord>> List(const RunFilter& filter) override {
    std::vector<RunRecord> runs;
    if (empty_) return runs;
    const std::string runSql = std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE " + FILTER;
    const std::string resultSql = std::string("SELECT ") + RESULT_COLUMNS +
                                  " FROM results WHERE run IN (SELECT seq FROM runs WHERE " +
                                  FILTER + ") ORDER BY run, slot";
    // Both reads in one transaction, so a run forgotten between them is in neither.
    if (Status begun = Execute(db_, "BEGIN"); !begun) return begun.error();
    std::unordered_map<int64_t, std::size_t> bySeq;
    Status read = [&]() -> Status {
      Statement query(db_, runSql.c_str());
      BindFilter(query, filter);
      while (query.Step()) {
        bySeq.emplace(query.Int(0), runs.size());
        runs.push_back(RunOfRow(query));
      }
      if (!query.Ok()) return query.Cause();
      Statement results(db_, resultSql.c_str());
      BindFilter(results, filter);
      while (results.Step()) {
        const auto found = bySeq.find(results.Int(0));
        if (found != bySeq.end()) runs[found->second].results.push_back(ResultOfRow(results));
      }
      if (!results.Ok()) return results.Cause();
      return {};
    }();
    (void)Execute(db_, "COMMIT");
    if (!read) return read.error();
    return runs;
  }

  Found<RunRecord> Get(const std::string& id) override {
    if (empty_) return HistoryError::UnknownRun;
    if (Status begun = Execute(db_, "BEGIN"); !begun) return begun.error();
    Found<RunRecord> found = Read(id);
    (void)Execute(db_, "COMMIT");
    return found;
  }

  Status Forget(const std::string& id) override {
    if (refusal_) return refusal_;
    if (empty_) return make_error_code(HistoryError::UnknownRun);
    Statement remove(db_, "DELETE FROM runs WHERE id = ?1");
    remove.Bind(1, id);
    remove.Step();
    if (!remove.Ok()) return remove.Cause();
    if (sqlite3_changes(db_) == 0) return make_error_code(HistoryError::UnknownRun);
    return {};
  }

  std::error_code WriteRefusal() const override { return refusal_; }

  Status AddUnsent(const RunRecord& run) override {
    if (refusal_) return refusal_;
    if (Status begun = Execute(db_, "BEGIN IMMEDIATE"); !begun) return begun;
    Status added = Insert(run);
    if (added.error() == HistoryError::AlreadyStored) added = {};
    if (added) {
      Statement mark(db_, "INSERT OR IGNORE INTO unsent (run) SELECT seq FROM runs WHERE id = ?1");
      mark.Bind(1, run.id);
      mark.Step();
      if (!mark.Ok()) added = mark.Cause();
    }
    if (added) added = Execute(db_, "COMMIT");
    if (!added) (void)Execute(db_, "ROLLBACK");
    return added;
  }

  Found<std::vector<RunRecord>> Unsent() override {
    std::vector<RunRecord> runs;
    if (empty_) return runs;
    std::vector<std::string> ids;
    {
      Statement query(db_, "SELECT runs.id FROM unsent JOIN runs ON runs.seq = unsent.run "
                           "ORDER BY runs.started_at, runs.seq");
      // A file of version 1 opened read only has no such table: nothing waits.
      if (!query.Ok()) return runs;
      while (query.Step()) ids.push_back(query.Text(0));
      if (!query.Ok()) return query.Cause();
    }
    for (const std::string& id : ids) {
      Found<RunRecord> run = Get(id);
      if (!run) return run.error();
      runs.push_back(std::move(*run));
    }
    return runs;
  }

  Status MarkSent(const std::string& id) override {
    if (refusal_) return refusal_;
    Statement unmark(db_, "DELETE FROM unsent WHERE run IN (SELECT seq FROM runs WHERE id = ?1)");
    unmark.Bind(1, id);
    unmark.Step();
    if (!unmark.Ok()) return unmark.Cause();
    return {};
  }

 private:
  static void BindFilter(Statement& query, const RunFilter& filter) {
    query.Bind(1, filter.drive);
    query.Bind(2, filter.host);
    query.Bind(3, filter.limit == 0 ? int64_t{-1} : static_cast<int64_t>(filter.limit));
  }

  Status Insert(const RunRecord& run) {
    Statement insert(db_,
                     "INSERT INTO runs (id, started_at, ended_at, host, version, os, "
                     "drive_letter, mount_point, fs_type, block_device, drive_model, io_mode, "
                     "test_data, test_set, size_mib, passes, pass_ms, async_backend, comment, "
                     "stopped) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                     "?14, ?15, ?16, ?17, ?18, ?19, ?20)");
    const std::string* texts[] = {&run.id,
                                  &run.startedAt,
                                  &run.endedAt,
                                  &run.host,
                                  &run.version,
                                  &run.os,
                                  &run.drive.letter,
                                  &run.drive.mountPoint,
                                  &run.drive.fsType,
                                  &run.drive.blockDevice,
                                  &run.drive.model,
                                  &run.ioMode,
                                  &run.testData,
                                  &run.testSet};
    int index = 1;
    for (const std::string* text : texts) insert.Bind(index++, *text);
    insert.Bind(15, static_cast<int64_t>(run.sizeMib));
    insert.Bind(16, static_cast<int64_t>(run.passes));
    insert.Bind(17, static_cast<int64_t>(run.passLengthMs));
    insert.Bind(18, run.asyncBackend);
    insert.Bind(19, run.comment);
    insert.Bind(20, static_cast<int64_t>(run.stopped ? 1 : 0));
    insert.Step();
    if (!insert.Ok()) {
      if (insert.Code() == SQLITE_CONSTRAINT_UNIQUE) return make_error_code(HistoryError::AlreadyStored);
      return insert.Cause();
    }
    const int64_t seq = sqlite3_last_insert_rowid(db_);

    Statement result(db_,
                     "INSERT INTO results (run, slot, result, test, direction, mbps, iops, "
                     "drive_percent, latency_count, latency_p50_ns, latency_p90_ns, "
                     "latency_p99_ns, latency_p999_ns, latency_max_ns) VALUES (?1, ?2, ?3, ?4, "
                     "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    for (const ResultRecord& r : run.results) {
      result.Reset();
      result.Bind(1, seq);
      result.Bind(2, static_cast<int64_t>(r.slot));
      result.Bind(3, std::string(ResultName(r.slot)));
      result.Bind(4, std::string(ResultTest(r.slot)));
      result.Bind(5, std::string(ResultDirection(r.slot)));
      result.Bind(6, r.mbps);
      result.Bind(7, r.iops);
      result.Bind(8, r.drivePercent);
      const bool timed = r.latency.has_value();
      const LatencyRecord latency = r.latency.value_or(LatencyRecord{});
      result.BindOptional(9, timed, latency.count);
      result.BindOptional(10, timed, latency.p50);
      result.BindOptional(11, timed, latency.p90);
      result.BindOptional(12, timed, latency.p99);
      result.BindOptional(13, timed, latency.p999);
      result.BindOptional(14, timed, latency.max);
      result.Step();
      if (!result.Ok()) return result.Cause();
    }
    return {};
  }

  Found<RunRecord> Read(const std::string& id) {
    Statement query(db_, (std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE id = ?1").c_str());
    query.Bind(1, id);
    if (!query.Step()) return query.Ok() ? std::error_code(HistoryError::UnknownRun) : query.Cause();
    RunRecord run = RunOfRow(query);
    const int64_t seq = query.Int(0);
    Statement results(db_, (std::string("SELECT ") + RESULT_COLUMNS +
                            " FROM results WHERE run = ?1 ORDER BY slot").c_str());
    results.Bind(1, seq);
    while (results.Step()) run.results.push_back(ResultOfRow(results));
    if (!results.Ok()) return results.Cause();
    return run;
  }

  sqlite3* db_;
  bool empty_;  // a file of version 0: no tables yet, nothing stored
  std::error_code refusal_;
};

// Takes a file of an older version (0: new) to the last step's, in one
// transaction, so that two programs opening a new file together migrate it once.
Status Migrate(sqlite3* db, std::span<const Migration> schema) {
  if (Status begun = Execute(db, "BEGIN IMMEDIATE"); !begun) return begun;
  Status done = [&]() -> Status {
    Found<int> version = UserVersion(db);
    if (!version) return version.error();
    for (const Migration& step : schema) {
      if (step.version <= *version) continue;
      if (Status ran = Execute(db, step.sql); !ran) return ran;
      const std::string set = "PRAGMA user_version = " + std::to_string(step.version);
      if (Status ran = Execute(db, set.c_str()); !ran) return ran;
    }
    return {};
  }();
  if (done) done = Execute(db, "COMMIT");
  if (!done) (void)Execute(db, "ROLLBACK");
  return done;
}

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() {
    if (db != nullptr) sqlite3_close_v2(db);
  }
  sqlite3* Release() { return std::exchange(db, nullptr); }
};

// A file name as the path of a file: URI.
std::string UriPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char HEX[] = "0123456789ABCDEF";
      out += '%';
      out += HEX[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += HEX[static_cast<unsigned char>(c) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// SQLite names the file it failed at last; a WAL file whose index cannot be
// made beside it fails at the index, which does not exist: the reason is then
// the folder's.
std::error_code WhyNotOpened(const std::string& path, std::error_code cause) {
  if (cause != std::errc::no_such_file_or_directory) return cause;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return cause;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const Status writable = platform::CheckWritableDir(folder.empty() ? "." : folder);
  return writable ? cause : writable.error();
}

Found<std::unique_ptr<HistoryStore>> OpenConnection(const std::string& path, Access access,
                                                    const SqliteOptions& options, bool immutable) {
  const bool writing = access == Access::ReadWrite;
  Connection connection;
  // Read only is this program's promise, not the connection's: a connection
  // that may write removes WAL's index and log when it closes, where a read-only
  // one would leave them beside the file. A missing file is never created.
  int flags = writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
  std::string name = path;
  if (immutable) {
    flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    name = "file:" + UriPath(path) + "?immutable=1";
  }
  if (const int code = sqlite3_open_v2(name.c_str(), &connection.db, flags, nullptr);
      code != SQLITE_OK) {
    return WhyNotOpened(path, CauseOf(connection.db, code));
  }
  sqlite3* db = connection.db;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  // Closing would copy the log into the file and sync both: 20 ms of a run's
  // end on ext4 (measured by scripts/bench-history.sh), for each run. The log
  // is copied once it holds 1000 pages instead, by the commit that fills it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (Status on = Execute(db, "PRAGMA foreign_keys = ON"); !on) return on.error();
  // The first read of the file: what is no database, or is locked, fails here,
  // before anything was written.
  Found<int> version = UserVersion(db);
  if (!version) return WhyNotOpened(path, version.error());
  const int known = options.schema.empty() ? 0 : options.schema.back().version;

  std::error_code refusal;
  if (*version > known) {
    refusal = HistoryError::NewerSchema;
  } else if (!writing) {
    refusal = HistoryError::ReadOnly;
  } else if (sqlite3_db_readonly(db, "main") == 1) {
    // SQLite opens a file it may not write read only, without a word; a
    // read-only mount is the folder's reason, else the file's permissions.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const Status writable = platform::CheckWritableDir(folder.empty() ? "." : folder);
    refusal = writable.error() == std::errc::read_only_file_system
                  ? writable.error()
                  : std::make_error_code(std::errc::permission_denied);
  }
  if (!refusal && *version < known) {
    // WAL: readers never wait for a writer, and a commit appends to the log.
    // Set outside a transaction, and only on a file of a version this program
    // knows, so a newer program's file keeps its journal mode.
    if (Status wal = Execute(db, "PRAGMA journal_mode = WAL"); !wal) return wal.error();
    if (Status migrated = Migrate(db, options.schema); !migrated) return migrated.error();
  }
  if (!refusal) {
    // A commit then needs no fsync of its own; the log is synced at each
    // checkpoint, and a crash loses at most the last runs, never the file.
    if (Status set = Execute(db, "PRAGMA synchronous = NORMAL"); !set) return set.error();
  }
  // A file of an older version opened read only has the tables of its own version.
  const bool empty = *version == 0 && (refusal || known == 0);
  return std::unique_ptr<HistoryStore>(
      std::make_unique<SqliteStore>(connection.Release(), empty, refusal));
}

}  // namespace

UnsentRuns* UnsentRunsOf(HistoryStore& store) { return dynamic_cast<SqliteStore*>(&store); }

Found<std::unique_ptr<HistoryStore>> OpenSqliteHistory(const std::string& path, Access access,
                                                       const SqliteOptions& options) {
  if (access == Access::ReadWrite) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && !platform::MakeDirectories(folder)) {
      // Asked again for the cause, which the first try does not keep.
      std::error_code why;
      std::filesystem::create_directories(folder, why);
      return why ? why : std::make_error_code(std::errc::not_a_directory);
    }
  }
  Found<std::unique_ptr<HistoryStore>> opened = OpenConnection(path, access, options, false);
  if (opened || access == Access::ReadWrite) return opened;
  // A WAL file on a medium this user may not write (a read-only mount, a
  // folder of another user's) has no index beside it and cannot get one; read
  // as it is, unchanging, it still lists.
  std::error_code exists;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (std::filesystem::exists(path, exists) &&
      !platform::CheckWritableDir(folder.empty() ? "." : folder)) {
    Found<std::unique_ptr<HistoryStore>> unchanging = OpenConnection(path, access, options, true);
    if (unchanging) return unchanging;
  }
  return opened;
}

}  // namespace vqx::history
