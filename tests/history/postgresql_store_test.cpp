// The shared store against a real PostgreSQL server of the test's own
// (support/postgres_server.h): what only a server does, beyond the contract
// every store keeps (history_store_contract_test.cpp).

#include "history/postgresql_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "history/connection_text.h"
#include "support/history_fixture.h"
#include "support/postgres_server.h"

namespace vqx::history {
namespace {

using testing::SampleRun;
using vqx::testing::PostgresServer;

// A failed open is recorded with EXPECT, so the test keeps running and gets a null pointer.
// Callers that go on to use the store check it with ASSERT_NE first.
std::unique_ptr<HistoryStore> Open(const std::string& connection) {
  std::string reason;
  Found<std::unique_ptr<HistoryStore>> store = OpenPostgresHistory(connection, &reason);
  EXPECT_TRUE(store) << store.error().message() << ": " << reason;
  return store ? std::move(*store) : nullptr;
}

class PostgresStoreTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this object is never shared. A test may stop
  // its server or rewrite the schema version without another test noticing.
  PostgresServer server_;
};

TEST_F(PostgresStoreTest, MakesItsSchemaOnFirstUseAndKeepsRunsOfManyWritersOnce) {
  VQX_REQUIRE_POSTGRES(server_);
  // Eight hosts meeting a new server at once: each makes its connection,
  // which migrates, and stores its runs; none collides, none is lost.
  constexpr int WRITERS = 8;
  constexpr int RUNS_EACH = 4;
  std::vector<std::thread> writers;
  // Sized before any thread starts, and each writer touches only its own element, so no lock is
  // needed. The main thread reads it only after every join.
  std::vector<std::string> failures(WRITERS);
  for (int w = 0; w < WRITERS; ++w) {
    // The index is captured by value because the loop changes it while the threads run. The
    // references stay valid because all writers are joined within this test body.
    writers.emplace_back([&, w] {
      std::string reason;
      Found<std::unique_ptr<HistoryStore>> store =
          OpenPostgresHistory(server_.ConnectionString(), &reason);
      if (!store) {
        failures[w] = store.error().message() + ": " + reason;
        return;
      }
      for (int r = 0; r < RUNS_EACH; ++r) {
        // Writer w uses the numbers from 100 + 4w to 103 + 4w, so the eight writers cover 100 to
        // 131 without overlap. A clash would therefore come from the store and not from the
        // samples.
        RunRecord run = SampleRun(100 + w * RUNS_EACH + r);
        run.host = "host" + std::to_string(w);
        // A later failure overwrites an earlier one, so each writer reports its last error.
        if (Status added = (*store)->Add(run); !added) failures[w] = added.error().message();
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");

  std::unique_ptr<HistoryStore> reader = Open(server_.ConnectionUri());
  ASSERT_NE(reader, nullptr);
  Found<std::vector<RunRecord>> all = reader->List({});
  ASSERT_TRUE(all);
  std::set<std::string> ids;
  for (const RunRecord& run : *all) ids.insert(run.id);
  // 32 distinct ids show that no run was lost. The next check, that the list is no longer than the
  // set, shows that no run is listed twice.
  EXPECT_EQ(ids.size(), static_cast<size_t>(WRITERS * RUNS_EACH));
  EXPECT_EQ(all->size(), ids.size());

  // Writer 3 stored the samples 112 to 115, so the filter must give exactly four of the 32 runs.
  RunFilter host3;
  host3.host = "host3";
  Found<std::vector<RunRecord>> ofHost = reader->List(host3);
  ASSERT_TRUE(ofHost);
  EXPECT_EQ(ofHost->size(), static_cast<size_t>(RUNS_EACH));
  for (const RunRecord& run : *ofHost) EXPECT_EQ(run.host, "host3");

  std::string version;
  ASSERT_TRUE(server_.Sql("SELECT version FROM history_schema", &version)) << version;
  // The whole output is compared, so this also proves that the version table holds a single row
  // after eight connections raced to migrate.
  EXPECT_EQ(version, "1\n");
}

TEST_F(PostgresStoreTest, ARunSentAgainAfterALostAnswerIsStoredOnce) {
  VQX_REQUIRE_POSTGRES(server_);
  std::unique_ptr<HistoryStore> store = Open(server_.ConnectionString());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->Add(SampleRun(1)));
  // The same sample is built again, as a sender would repeat a run whose answer it never got. The
  // store must tell this case apart from a real failure.
  const Status again = store->Add(SampleRun(1));
  EXPECT_EQ(again.error(), make_error_code(HistoryError::AlreadyStored));
  std::string count;
  ASSERT_TRUE(server_.Sql("SELECT count(*) FROM runs", &count)) << count;
  EXPECT_EQ(count, "1\n");
  // Results are counted as well, since a repeat could leave one row in runs and still add its
  // results a second time.
  ASSERT_TRUE(server_.Sql("SELECT count(*) FROM results", &count)) << count;
  EXPECT_EQ(count, std::to_string(SampleRun(1).results.size()) + "\n");
}

TEST_F(PostgresStoreTest, AServerThatGoesAwayIsUnreachableWithItsReason) {
  VQX_REQUIRE_POSTGRES(server_);
  std::unique_ptr<HistoryStore> store = Open(server_.ConnectionString());
  ASSERT_NE(store, nullptr);
  // The store is opened before the stop, so the next Add meets a connection that was good and then
  // broke. The reopening further down meets a server that is already gone.
  ASSERT_TRUE(server_.Stop()) << server_.Problem();

  const Status added = store->Add(SampleRun(2));
  EXPECT_EQ(added.error(), make_error_code(ServerError::Unreachable)) << added.error().message();
  EXPECT_NE(store->Reason(), "");

  std::string reason;
  Found<std::unique_ptr<HistoryStore>> reopened =
      OpenPostgresHistory(server_.ConnectionString(), &reason);
  ASSERT_FALSE(reopened);
  EXPECT_EQ(reopened.error(), make_error_code(ServerError::Unreachable));
  // The server is reached through a Unix socket, whose file disappears when it stops. The system's
  // text for that must come through in the reason.
  EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;

  ASSERT_TRUE(server_.Start()) << server_.Problem();
  std::unique_ptr<HistoryStore> back = Open(server_.ConnectionString());
  ASSERT_NE(back, nullptr);
  // The run refused during the outage is accepted now. Had the failed Add left it on the server,
  // this would be AlreadyStored.
  EXPECT_TRUE(back->Add(SampleRun(2)));
}

TEST_F(PostgresStoreTest, AServerThatRefusesSaysWhyAndNeverShowsThePassword) {
  VQX_REQUIRE_POSTGRES(server_);
  ASSERT_TRUE(server_.RequirePassword("lab", "right-horse")) << server_.Problem();
  // Since PostgreSQL 15 only the database's owner may create in "public".
  std::string out;
  // The only successful open of this test is the last one, made as lab. It has to create the
  // tables, which needs this right.
  ASSERT_TRUE(server_.Sql("GRANT CREATE ON SCHEMA public TO lab", &out)) << out;
  std::string socket;
  // In a URI a bare slash would end the host part, so the slashes of the socket folder are
  // percent-encoded: /tmp/x becomes %2Ftmp%2Fx.
  for (const char c : server_.SocketDir()) socket += c == '/' ? std::string("%2F") : std::string(1, c);
  const std::string base = "host=" + server_.SocketDir() + " port=" +
                           std::to_string(PostgresServer::kPort) + " dbname=postgres";
  struct Case {
    std::string connection;
    const char* because;
  };
  // The wrong password is given once in the keyword form and once in the URI form, because each is
  // parsed and masked differently. The third case gets past the login and fails on the database
  // name.
  const Case cases[] = {
      {base + " user=lab password=wrong-battery", "password authentication failed"},
      {"postgresql://lab:wrong-battery@" + socket + ":" + std::to_string(PostgresServer::kPort) +
           "/postgres",
       "password authentication failed"},
      {"host=" + server_.SocketDir() + " port=" + std::to_string(PostgresServer::kPort) +
           " user=vqx dbname=no_such_db",
       "does not exist"},
  };
  for (const Case& c : cases) {
    // The trace is printed when a check fails, so it uses the masked text and not the raw
    // connection.
    SCOPED_TRACE(ShownConnection(c.connection));
    std::string reason;
    Found<std::unique_ptr<HistoryStore>> store = OpenPostgresHistory(c.connection, &reason);
    ASSERT_FALSE(store);
    // The server answered and said no, which must not be confused with Unreachable, where nobody
    // answered.
    EXPECT_EQ(store.error(), make_error_code(ServerError::Refused));
    EXPECT_NE(reason.find(c.because), std::string::npos) << reason;
    // Neither the reason nor the text meant for display may contain the password that was tried.
    EXPECT_EQ(reason.find("wrong-battery"), std::string::npos) << reason;
    EXPECT_EQ(ShownConnection(c.connection).find("wrong-battery"), std::string::npos);
  }
  // The right password opens it.
  EXPECT_NE(Open(base + " user=lab password=right-horse"), nullptr);
}

TEST_F(PostgresStoreTest, ANewerSchemaOnTheServerIsReadOnly) {
  VQX_REQUIRE_POSTGRES(server_);
  {
    // The inner scope closes this store before the version is changed, so the next open has to
    // read the version anew.
    std::unique_ptr<HistoryStore> store = Open(server_.ConnectionString());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Add(SampleRun(1)));
  }
  std::string out;
  ASSERT_TRUE(server_.Sql("UPDATE history_schema SET version = 99", &out)) << out;

  std::unique_ptr<HistoryStore> store = Open(server_.ConnectionString());
  ASSERT_NE(store, nullptr);
  // A newer schema does not make the open fail. The store opens for reading and announces here
  // that writes will be refused.
  EXPECT_EQ(store->WriteRefusal(), make_error_code(HistoryError::NewerSchema));
  EXPECT_EQ(store->Add(SampleRun(2)).error(), make_error_code(HistoryError::NewerSchema));
  EXPECT_EQ(store->Forget(SampleRun(1).id).error(), make_error_code(HistoryError::NewerSchema));
  Found<std::vector<RunRecord>> listed = store->List({});
  ASSERT_TRUE(listed);
  // One run left means that neither the refused Add nor the refused Forget had any effect.
  ASSERT_EQ(listed->size(), 1u);
  ASSERT_TRUE(server_.Sql("SELECT version FROM history_schema", &out));
  // Opening must not pull the version back to the one this program knows.
  EXPECT_EQ(out, "99\n");
}

TEST_F(PostgresStoreTest, AnOlderSchemaIsMigratedInOneTransaction) {
  VQX_REQUIRE_POSTGRES(server_);
  {
    std::unique_ptr<HistoryStore> store = Open(server_.ConnectionString());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Add(SampleRun(1)));
  }
  // A step that fails half-way changes nothing: not its first statement, not the version.
  const Migration failing[] = {POSTGRES_MIGRATIONS[0],
                               {2, "ALTER TABLE runs ADD COLUMN label TEXT; SELECT no_such_column FROM runs;"}};
  std::string reason;
  PostgresOptions options;
  options.schema = failing;
  Found<std::unique_ptr<HistoryStore>> refused =
      OpenPostgresHistory(server_.ConnectionString(), &reason, options);
  ASSERT_FALSE(refused);
  // The first statement of step 2 is valid and the second names a missing column, so the server's
  // own message has to mention that column.
  EXPECT_NE(reason.find("no_such_column"), std::string::npos) << reason;
  std::string out;
  ASSERT_TRUE(server_.Sql("SELECT version FROM history_schema", &out));
  EXPECT_EQ(out, "1\n");
  // The version alone would not show an ALTER that was committed by itself, so the catalogue is
  // asked whether the column exists.
  ASSERT_TRUE(server_.Sql("SELECT count(*) FROM information_schema.columns WHERE table_name = 'runs' AND column_name = 'label'", &out));
  EXPECT_EQ(out, "0\n");

  // Step 2 again, now with a script that works. If the failed attempt had left its label column
  // behind, this ALTER would fail because the column exists.
  const Migration next[] = {POSTGRES_MIGRATIONS[0], {2, "ALTER TABLE runs ADD COLUMN label TEXT;"}};
  options.schema = next;
  Found<std::unique_ptr<HistoryStore>> migrated =
      OpenPostgresHistory(server_.ConnectionString(), &reason, options);
  ASSERT_TRUE(migrated) << reason;
  ASSERT_TRUE(server_.Sql("SELECT version FROM history_schema", &out));
  EXPECT_EQ(out, "2\n");
  Found<RunRecord> kept = (*migrated)->Get(SampleRun(1).id);
  ASSERT_TRUE(kept);
  // A run stored before the migration must read back equal, although its row has since gained a
  // column.
  EXPECT_EQ(*kept, SampleRun(1));
}

// This needs no server and so no fixture: the unclosed quote already fails when libpq parses the
// string.
TEST(PostgresConnectionTest, AStringLibpqCannotReadIsABadConnection) {
  std::string reason;
  Found<std::unique_ptr<HistoryStore>> store =
      OpenPostgresHistory("host=/tmp password='unclosed", &reason);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), make_error_code(ServerError::BadConnection));
  EXPECT_NE(reason, "");
  // The word after the quote is the password, so the reason for a parse error must not quote it
  // either.
  EXPECT_EQ(reason.find("unclosed"), std::string::npos) << reason;
}

}  // namespace
}  // namespace vqx::history
