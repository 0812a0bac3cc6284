#pragma once
// The history on a PostgreSQL server shared by many machines (libpq: any
// connection string or postgresql:// URI, TLS as libpq's own settings say).
// The schema is made on first use and migrated in one transaction; ids of
// stored rows are the server's, and a run's own id keeps it stored once
// however often it is sent.

#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "history/history_store.h"
#include "history/postgresql_schema.h"

namespace vqx::history {

// Why a server could not be used; the server's own words are in the
// reason the store reports beside it.
enum class ServerError {
  Unreachable = 1,  // no answer: down, a wrong host or port, no network
  Refused,          // it answered and said no: a password, a missing database or role
  BadConnection,    // the connection string itself is not valid
};
const std::error_category& ServerCategory();
inline std::error_code make_error_code(ServerError e) {
  return {static_cast<int>(e), ServerCategory()};
}

}  // namespace vqx::history

template <>
struct std::is_error_code_enum<vqx::history::ServerError> : std::true_type {};

namespace vqx::history {

// How long a connection attempt may take when the connection string does not
// say (connect_timeout): a server that is away must not hold a run's end.
inline constexpr int DEFAULT_CONNECT_TIMEOUT_S = 10;

struct PostgresOptions {
  std::span<const Migration> schema = POSTGRES_SCHEMA;  // the tests add steps
};

// Connects and makes or migrates the schema. On failure *reason (when given)
// holds the server's or libpq's message, never the password.
Found<std::unique_ptr<HistoryStore>> OpenPostgresHistory(const std::string& connection,
                                                         std::string* reason = nullptr,
                                                         const PostgresOptions& options = {});

}  // namespace vqx::history
