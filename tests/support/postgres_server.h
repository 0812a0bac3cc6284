#pragma once
// A PostgreSQL server of one test's own: a cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder (no TCP
// port, so parallel tests never collide), stopped and removed by the
// destructor. As root the cluster belongs to "nobody": the server refuses to
// run as root.
//
//   testing::PostgresServer server;
//   VQX_REQUIRE_POSTGRES(server);
//   ... connect with server.ConnectionString() ...
//   server.Stop(); ... server.Start();
//
// Without a PostgreSQL installation the test is skipped with the reason,
// except under CI=true, where it fails: CI installs the server.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vqx::testing {

class PostgresServer {
 public:
  PostgresServer();  // makes the cluster and starts it
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool Running() const { return running_; }
  // No server can be run here (not installed, no user to run it as): the
  // test should be skipped with Problem() as its reason.
  bool Unavailable() const { return unavailable_; }
  // Why the server is not running (not installed, or initdb/pg_ctl's output).
  const std::string& Problem() const { return problem_; }

  // A libpq connection string to `database` as the cluster's superuser, who
  // needs no password on the socket.
  std::string ConnectionString(const std::string& database = "postgres") const;
  // The same as a postgresql:// URI (the socket folder percent-encoded).
  std::string ConnectionUri(const std::string& database = "postgres") const;
  const std::string& SocketDir() const { return root_; }
  static constexpr int kPort = 5432;
  static constexpr const char* kSuperuser = "vqx";

  // pg_ctl stop -m fast / start -w; false (with Problem()) when it failed.
  bool Stop();
  bool Start();

  // Runs SQL through psql as the superuser; false (with its output in *out)
  // when psql failed or a statement did.
  bool Sql(const std::string& sql, std::string* out = nullptr,
           const std::string& database = "postgres") const;
  // Makes `role` a login role that must give `password` (scram-sha-256) on
  // the socket; other roles keep logging in without one.
  bool RequirePassword(const std::string& role, const std::string& password);

 private:
  bool Run(const std::vector<std::string>& argv, std::string* out) const;

  std::string bin_;      // PostgreSQL's program folder
  std::string root_;     // the temporary folder: socket, data/, server.log
  std::string data_;
  uid_t owner_uid_ = 0;  // who runs initdb, pg_ctl and the server
  gid_t owner_gid_ = 0;
  bool as_other_user_ = false;
  bool running_ = false;
  bool unavailable_ = false;
  std::string problem_;
};

}  // namespace vqx::testing

// Skips (fails under CI=true) when no server can be run; fails when one could
// be run but did not start.
#define VQX_REQUIRE_POSTGRES(server)                                             \
  do {                                                                           \
    if ((server).Unavailable()) {                                                \
      const char* ci_ = getenv("CI");                                            \
      if (ci_ != nullptr && std::string(ci_) == "true")                          \
        FAIL() << "PostgreSQL is needed in CI: " << (server).Problem();         \
      GTEST_SKIP() << (server).Problem();                                        \
    }                                                                            \
    ASSERT_TRUE((server).Running()) << (server).Problem();                       \
  } while (false)
