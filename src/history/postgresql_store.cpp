#include "history/postgresql_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "history/stored_columns.h"

namespace vqx::history {
namespace {

class ServerCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "history server"; }
  std::string message(int value) const override {
    switch (static_cast<ServerError>(value)) {
      case ServerError::Unreachable:
        return "The history server does not answer";
      case ServerError::Refused:
        return "The history server refused the connection";
      case ServerError::BadConnection:
        break;
    }
    return "Not a valid connection string";
  }
};

// The server's message without its "ERROR:  " head and closing newline.
std::string Trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (const char* head : {"ERROR:  ", "FATAL:  "}) {
    if (text.rfind(head, 0) == 0) text.erase(0, std::strlen(head));
  }
  // libpq's hints come on lines of their own ("\n\tIs the server running
  // ..."); a warning holds the reason on one line.
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\t') {
      while (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\t')) ++i;
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += text[i];
    }
  }
  return line;
}

// What a failed statement's SQLSTATE says, in the history's causes.
std::error_code CauseOfState(const char* state, bool connectionLost) {
  if (connectionLost) return ServerError::Unreachable;
  const std::string code = state != nullptr ? state : "";
  if (code == "53100") return std::make_error_code(std::errc::no_space_on_device);
  if (code == "25006") return HistoryError::ReadOnly;           // read_only_sql_transaction
  if (code == "42501") return std::make_error_code(std::errc::permission_denied);
  if (code == "55P03" || code == "40001" || code == "40P01" || code == "57014") {
    return HistoryError::Busy;  // lock_not_available, serialization, deadlock, timeout
  }
  if (code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0) return ServerError::Unreachable;
  return HistoryError::Failed;
}

// One statement's result, freed with it.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }
  int Rows() const { return PQntuples(result_); }
  bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) == 1; }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  long long Int(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
  }
  double Real(int row, int column) const {
    return std::strtod(PQgetvalue(result_, row, column), nullptr);
  }
  std::optional<double> OptionalReal(int row, int column) const {
    if (IsNull(row, column)) return std::nullopt;
    return Real(row, column);
  }
  const char* State() const { return PQresultErrorField(result_, PG_DIAG_SQLSTATE); }
  const char* Message() const { return PQresultErrorMessage(result_); }
  const char* Changed() const { return PQcmdTuples(result_); }

 private:
  PGresult* result_;
};

// Parameters as texts or NULLs, in the order of $1, $2, ...
class Params {
 public:
  Params& Text(std::string value) {
    values_.push_back(std::move(value));
    null_.push_back(false);
    return *this;
  }
  Params& Int(long long value) { return Text(std::to_string(value)); }
  Params& Real(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return Text(buffer);
  }
  Params& OptionalReal(const std::optional<double>& value) {
    return value ? Real(*value) : Null();
  }
  Params& Null() {
    values_.emplace_back();
    null_.push_back(true);
    return *this;
  }
  std::vector<const char*> Pointers() const {
    std::vector<const char*> pointers;
    for (size_t i = 0; i < values_.size(); ++i) {
      pointers.push_back(null_[i] ? nullptr : values_[i].c_str());
    }
    return pointers;
  }

 private:
  std::vector<std::string> values_;
  std::vector<bool> null_;
};

// One row of a statement's result, read as a store's row is.
class Row {
 public:
  Row(const Result& rows, int row) : rows_(rows), row_(row) {}
  std::string Text(int column) const { return rows_.Text(row_, column); }
  long long Int(int column) const { return rows_.Int(row_, column); }
  double Real(int column) const { return rows_.Real(row_, column); }
  std::optional<double> OptionalReal(int column) const { return rows_.OptionalReal(row_, column); }
  bool IsNull(int column) const { return rows_.IsNull(row_, column); }
  bool Flag(int column) const { return rows_.Text(row_, column) == "t"; }

 private:
  const Result& rows_;
  int row_;
};

// The same choice of runs as the history file's: a drive by letter, mount
// point or block device, a host, the newest `limit` (NULL: all).
constexpr const char* FILTER =
    "($1 = '' OR drive_letter = $1 OR mount_point = $1 OR block_device = $1) "
    "AND ($2 = '' OR host = $2) ORDER BY started_at DESC, seq DESC LIMIT $3::bigint";

// Every program migrating the schema takes this lock first, so hosts that
// meet a new server together make its tables once.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7165839301)";

class PostgresStore final : public HistoryStore {
 public:
  PostgresStore(PGconn* conn, std::error_code refusal) : conn_(conn), refusal_(refusal) {}
  ~PostgresStore() override { PQfinish(conn_); }

  Status Add(const RunRecord& run) override {
    if (refusal_) return refusal_;
    if (Status begun = Execute("BEGIN"); !begun) return begun;
    Status added = Insert(run);
    if (added) added = Execute("COMMIT");
    if (!added) (void)Execute("ROLLBACK");
    return added;
  }

  Found<std::vector<RunRecord>> List(const RunFilter& filter) override {
    // Both reads see one snapshot, so a run forgotten between them is in neither.
    if (Status begun = Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); !begun) {
      return begun.error();
    }
    Found<std::vector<RunRecord>> runs = ReadList(filter);
    (void)Execute(runs ? "COMMIT" : "ROLLBACK");
    return runs;
  }

  Found<RunRecord> Get(const std::string& id) override {
    if (Status begun = Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); !begun) {
      return begun.error();
    }
    Found<RunRecord> run = Read(id);
    (void)Execute(run ? "COMMIT" : "ROLLBACK");
    return run;
  }

  Status Forget(const std::string& id) override {
    if (refusal_) return refusal_;
    Result removed(Run("DELETE FROM runs WHERE id = $1", Params().Text(id)));
    if (!removed.Ok()) return Cause(removed);
    if (std::strcmp(removed.Changed(), "0") == 0) return make_error_code(HistoryError::UnknownRun);
    return {};
  }

  std::error_code WriteRefusal() const override { return refusal_; }
  std::string Reason() const override { return reason_; }

  // Takes the server's schema to the last step's; a newer one makes this
  // store read only.
  Status Migrate(std::span<const Migration> schema) {
    if (Status begun = Execute("BEGIN"); !begun) return begun;
    Status done = [&]() -> Status {
      if (Status locked = Execute(MIGRATION_LOCK); !locked) return locked;
      if (Status made = Execute("CREATE TABLE IF NOT EXISTS history_schema (version INTEGER NOT NULL)");
          !made) {
        return made;
      }
      Result current(Run("SELECT max(version) FROM history_schema", Params()));
      if (!current.Ok()) return Cause(current);
      const int version = current.IsNull(0, 0) ? 0 : static_cast<int>(current.Int(0, 0));
      const int known = schema.empty() ? 0 : schema.back().version;
      if (version > known) {
        refusal_ = HistoryError::NewerSchema;
        return {};
      }
      for (const Migration& step : schema) {
        if (step.version <= version) continue;
        if (Status ran = Execute(step.sql); !ran) return ran;
      }
      if (version < known) {
        if (Status cleared = Execute("DELETE FROM history_schema"); !cleared) return cleared;
        Result set(Run("INSERT INTO history_schema (version) VALUES ($1)", Params().Int(known)));
        if (!set.Ok()) return Cause(set);
      }
      return {};
    }();
    if (done) done = Execute("COMMIT");
    if (!done) (void)Execute("ROLLBACK");
    return done;
  }

 private:
  PGresult* Run(const char* sql, const Params& params) {
    const std::vector<const char*> values = params.Pointers();
    return PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                        nullptr, nullptr, 0);
  }

  Status Execute(const char* sql) {
    Result result(PQexec(conn_, sql));
    if (!result.Ok()) return Cause(result);
    return {};
  }

  std::error_code Cause(const Result& failed) {
    const bool lost = PQstatus(conn_) == CONNECTION_BAD;
    reason_ = Trimmed(lost ? PQerrorMessage(conn_) : failed.Message());
    return CauseOfState(failed.State(), lost);
  }

  Status Insert(const RunRecord& run) {
    Params params;
    for (const std::string* text :
         {&run.id, &run.startedAt, &run.endedAt, &run.host, &run.version, &run.os,
          &run.drive.letter, &run.drive.mountPoint, &run.drive.fsType, &run.drive.blockDevice,
          &run.drive.model, &run.ioMode, &run.testData, &run.testSet}) {
      params.Text(*text);
    }
    params.Int(run.sizeMib).Int(run.passes).Int(run.passLengthMs).Text(run.asyncBackend);
    params.Text(run.comment).Text(run.stopped ? "true" : "false");
    // A run sent before, whose answer was lost, is found by its id and left as it is.
    Result inserted(Run("INSERT INTO runs (id, started_at, ended_at, host, version, os, "
                        "drive_letter, mount_point, fs_type, block_device, drive_model, io_mode, "
                        "test_data, test_set, size_mib, passes, pass_ms, async_backend, comment, "
                        "stopped) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, "
                        "$14, $15, $16, $17, $18, $19, $20) ON CONFLICT (id) DO NOTHING "
                        "RETURNING seq",
                        params));
    if (!inserted.Ok()) return Cause(inserted);
    if (inserted.Rows() == 0) return make_error_code(HistoryError::AlreadyStored);
    const std::string seq = inserted.Text(0, 0);

    for (const ResultRecord& r : run.results) {
      Params row;
      row.Text(seq).Int(r.slot).Text(ResultName(r.slot)).Text(ResultTest(r.slot));
      row.Text(ResultDirection(r.slot)).Real(r.mbps).OptionalReal(r.iops);
      row.OptionalReal(r.drivePercent);
      if (r.latency) {
        row.Int(static_cast<long long>(r.latency->count));
        row.Int(static_cast<long long>(r.latency->p50));
        row.Int(static_cast<long long>(r.latency->p90));
        row.Int(static_cast<long long>(r.latency->p99));
        row.Int(static_cast<long long>(r.latency->p999));
        row.Int(static_cast<long long>(r.latency->max));
      } else {
        for (int i = 0; i < 6; ++i) row.Null();
      }
      Result stored(Run("INSERT INTO results (run, slot, result, test, direction, mbps, iops, "
                        "drive_percent, latency_count, latency_p50_ns, latency_p90_ns, "
                        "latency_p99_ns, latency_p999_ns, latency_max_ns) VALUES ($1, $2, $3, "
                        "$4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
                        row));
      if (!stored.Ok()) return Cause(stored);
    }
    return {};
  }

  Found<std::vector<RunRecord>> ReadList(const RunFilter& filter) {
    Params params;
    params.Text(filter.drive).Text(filter.host);
    if (filter.limit == 0) {
      params.Null();
    } else {
      params.Int(static_cast<long long>(filter.limit));
    }
    const std::string runSql = std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE " + FILTER;
    Result runRows(Run(runSql.c_str(), params));
    if (!runRows.Ok()) return Cause(runRows);
    std::vector<RunRecord> runs;
    std::unordered_map<long long, size_t> bySeq;
    for (int row = 0; row < runRows.Rows(); ++row) {
      bySeq.emplace(runRows.Int(row, 0), runs.size());
      runs.push_back(RunOfRow(Row(runRows, row)));
    }
    const std::string resultSql = std::string("SELECT ") + RESULT_COLUMNS +
                                  " FROM results WHERE run IN (SELECT seq FROM runs WHERE " +
                                  FILTER + ") ORDER BY run, slot";
    Result resultRows(Run(resultSql.c_str(), params));
    if (!resultRows.Ok()) return Cause(resultRows);
    for (int row = 0; row < resultRows.Rows(); ++row) {
      const auto found = bySeq.find(resultRows.Int(row, 0));
      if (found != bySeq.end()) runs[found->second].results.push_back(ResultOfRow(Row(resultRows, row)));
    }
    return runs;
  }

  Found<RunRecord> Read(const std::string& id) {
    const std::string runSql = std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE id = $1";
    Result runRow(Run(runSql.c_str(), Params().Text(id)));
    if (!runRow.Ok()) return Cause(runRow);
    if (runRow.Rows() == 0) return HistoryError::UnknownRun;
    RunRecord run = RunOfRow(Row(runRow, 0));
    const std::string resultSql = std::string("SELECT ") + RESULT_COLUMNS +
                                  " FROM results WHERE run = $1 ORDER BY slot";
    Result resultRows(Run(resultSql.c_str(), Params().Text(runRow.Text(0, 0))));
    if (!resultRows.Ok()) return Cause(resultRows);
    for (int row = 0; row < resultRows.Rows(); ++row) run.results.push_back(ResultOfRow(Row(resultRows, row)));
    return run;
  }

  PGconn* conn_;
  std::error_code refusal_;
  std::string reason_;
};

}  // namespace

const std::error_category& ServerCategory() {
  static const ServerCategoryImpl category;
  return category;
}

Found<std::unique_ptr<HistoryStore>> OpenPostgresHistory(const std::string& connection,
                                                         std::string* reason,
                                                         const PostgresOptions& options) {
  std::string ignored;
  std::string& why = reason != nullptr ? *reason : ignored;
  why.clear();
  {
    // A string libpq cannot parse is the user's to mend, not a server that is away.
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(connection.c_str(), &error);
    if (parsed == nullptr) {
      why = Trimmed(error != nullptr ? error : "out of memory");
      PQfreemem(error);
      return std::error_code(ServerError::BadConnection);
    }
    PQconninfoFree(parsed);
  }
  // The connection string is expanded in place of dbname, so what it says
  // replaces these defaults.
  const std::string timeout = std::to_string(DEFAULT_CONNECT_TIMEOUT_S);
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), "vqx", connection.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (conn == nullptr) {
    why = "out of memory";
    return std::make_error_code(std::errc::not_enough_memory);
  }
  if (PQstatus(conn) != CONNECTION_OK) {
    why = Trimmed(PQerrorMessage(conn));
    PQfinish(conn);
    // A server that answered (a wrong password, a missing database) is told
    // from one that is away by asking it whether it is there.
    const PGPing ping = PQpingParams(keys, values, 1);
    return std::error_code(ping == PQPING_OK || ping == PQPING_REJECT ? ServerError::Refused
                                                                      : ServerError::Unreachable);
  }
  // The server's notices ("already exists, skipping") are not the user's
  // business; libpq would print them on standard error.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  // A statement that waits long on another host's lock ends, with its cause.
  PQclear(PQexec(conn, "SET lock_timeout = '10s'"));
  auto store = std::make_unique<PostgresStore>(conn, std::error_code{});
  if (Status migrated = store->Migrate(options.schema); !migrated) {
    why = store->Reason();
    return migrated.error();
  }
  return std::unique_ptr<HistoryStore>(std::move(store));
}

}  // namespace vqx::history
