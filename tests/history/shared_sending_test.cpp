/*
 * Checks the path of a run to the shared server, with the local SQLite file as its waiting room.
 * SendToServer tries the server, and a run it cannot deliver is stored locally with a mark as
 * unsent. A later call that reaches the server also delivers the waiting runs, and a call with a
 * null run delivers only those. The tests compare the returned SendOutcome with what both ends
 * really hold, counting rows on the server and marked runs in the file.
 */
#include "history/shared_sending.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "history/postgresql_store.h"
#include "history/sqlite_store.h"
#include "support/history_fixture.h"
#include "support/postgres_server.h"

namespace vqx::history {
namespace {

using testing::SampleRun;
using testing::TempFolder;
using vqx::testing::PostgresServer;

class SharedSendingTest : public ::testing::Test {
 protected:
  // The table name is pasted into the SQL, so pass only fixed names. The result is the raw output
  // with its line end, which is why callers compare with "1\n".
  std::string Count(const char* table) {
    std::string out;
    EXPECT_TRUE(server_.Sql(std::string("SELECT count(*) FROM ") + table, &out)) << out;
    return out;
  }
  // Also gives 0 when the file cannot be opened or read. It opens read-only, so looking does not
  // change what is being checked.
  size_t Unsent() {
    Found<std::unique_ptr<HistoryStore>> store = OpenSqliteHistory(local_, Access::ReadOnly);
    if (!store) return 0;
    Found<std::vector<RunRecord>> waiting = UnsentRunsOf(**store)->Unsent();
    return waiting ? waiting->size() : 0;
  }

  PostgresServer server_;
  TempFolder folder_;
  // Initialised from folder_, so it must stay declared after it. It is only a path: the file does
  // not exist until something stores into it.
  std::string local_ = folder_ / "history.sqlite3";
};

TEST_F(SharedSendingTest, ARunGoesToTheServerAndLeavesNoLocalFile) {
  VQX_REQUIRE_POSTGRES(server_);
  const RunRecord run = SampleRun(1);
  const SendOutcome outcome = SendToServer(server_.ConnectionString(), local_, &run);
  EXPECT_TRUE(outcome.sent);
  EXPECT_FALSE(outcome.keptHere);
  EXPECT_FALSE(outcome.serverCause) << outcome.serverCause.message();
  EXPECT_EQ(Count("runs"), "1\n");
  // Not just an empty history: on the direct path the local file must not be created at all.
  EXPECT_NE(access(local_.c_str(), F_OK), 0);
}

TEST_F(SharedSendingTest, RunsOfAServerThatIsAwayWaitHereAndAreSentOnceWhenItIsBack) {
  VQX_REQUIRE_POSTGRES(server_);
  const std::string connection = server_.ConnectionString();
  ASSERT_TRUE(server_.Stop()) << server_.Problem();
  const RunRecord first = SampleRun(1);
  const RunRecord second = SampleRun(2);
  SendOutcome outcome = SendToServer(connection, local_, &first);
  EXPECT_FALSE(outcome.sent);
  EXPECT_TRUE(outcome.keptHere);
  EXPECT_EQ(outcome.serverCause, make_error_code(ServerError::Unreachable));
  EXPECT_NE(outcome.serverReason, "");
  outcome = SendToServer(connection, local_, &second);
  EXPECT_TRUE(outcome.keptHere);
  // The count includes the run just kept, so it is the first and the second.
  EXPECT_EQ(outcome.stillWaiting, 2u);

  ASSERT_TRUE(server_.Start()) << server_.Problem();
  const RunRecord third = SampleRun(3);
  outcome = SendToServer(connection, local_, &third);
  EXPECT_TRUE(outcome.sent);
  // Counts only the runs that had waited. The third was sent directly and shows in sent, and
  // together they make the three rows on the server.
  EXPECT_EQ(outcome.waitingSent, 2u);
  EXPECT_EQ(outcome.stillWaiting, 0u);
  EXPECT_EQ(Count("runs"), "3\n");
  // Sent runs stay in the local history, unmarked.
  Found<std::unique_ptr<HistoryStore>> local = OpenSqliteHistory(local_, Access::ReadOnly);
  ASSERT_TRUE(local);
  Found<std::vector<RunRecord>> kept = (*local)->List({});
  ASSERT_TRUE(kept);
  // The first and the second. The third never needed the local file.
  EXPECT_EQ(kept->size(), 2u);

  // Nothing waits: a sync sends nothing and stores nothing twice.
  outcome = SendToServer(connection, local_, nullptr);
  EXPECT_EQ(outcome.waitingSent, 0u);
  EXPECT_EQ(Count("runs"), "3\n");
}

TEST_F(SharedSendingTest, ARunWhoseAnswerWasLostIsNotStoredTwice) {
  VQX_REQUIRE_POSTGRES(server_);
  // The server took the run, but the answer never came: it waits here too.
  {
    std::string reason;
    Found<std::unique_ptr<HistoryStore>> server =
        OpenPostgresHistory(server_.ConnectionString(), &reason);
    ASSERT_TRUE(server) << reason;
    // Both stores are given the same run by hand, which is the state left behind when the server
    // commits but its answer is lost.
    ASSERT_TRUE((*server)->Add(SampleRun(1)));
    Found<std::unique_ptr<HistoryStore>> local = OpenSqliteHistory(local_, Access::ReadWrite);
    ASSERT_TRUE(local);
    ASSERT_TRUE(UnsentRunsOf(**local)->AddUnsent(SampleRun(1)));
  }
  const SendOutcome outcome = SendToServer(server_.ConnectionString(), local_, nullptr);
  // The server already has this run, and that counts as delivered. If it counted as a failure, the
  // run would stay marked and be tried again at every sync.
  EXPECT_EQ(outcome.waitingSent, 1u);
  EXPECT_EQ(outcome.stillWaiting, 0u);
  EXPECT_EQ(Count("runs"), "1\n");
  EXPECT_EQ(Count("results"), std::to_string(SampleRun(1).results.size()) + "\n");
  EXPECT_EQ(Unsent(), 0u);
}

TEST_F(SharedSendingTest, ARefusingServerKeepsTheRunHereWithItsReason) {
  VQX_REQUIRE_POSTGRES(server_);
  ASSERT_TRUE(server_.RequirePassword("lab", "right-horse"));
  const std::string connection = "host=" + server_.SocketDir() + " port=" +
                                 std::to_string(PostgresServer::kPort) +
                                 " user=lab password=wrong-battery dbname=postgres";
  const RunRecord run = SampleRun(1);
  const SendOutcome outcome = SendToServer(connection, local_, &run);
  EXPECT_FALSE(outcome.sent);
  EXPECT_TRUE(outcome.keptHere);
  // A refusal is handled like an absent server: the run is kept for later, and only the cause
  // differs.
  EXPECT_EQ(outcome.serverCause, make_error_code(ServerError::Refused));
  EXPECT_NE(outcome.serverReason.find("password authentication failed"), std::string::npos)
      << outcome.serverReason;
  EXPECT_EQ(Unsent(), 1u);
}

TEST_F(SharedSendingTest, WhenNeitherTakesTheRunBothCausesAreKept) {
  VQX_REQUIRE_POSTGRES(server_);
  const std::string connection = server_.ConnectionString();
  ASSERT_TRUE(server_.Stop());
  // No folder can be made under /proc, not even by root, so the local store fails whoever runs the
  // test.
  const std::string nowhere = "/proc/self/no-such/history.sqlite3";
  const RunRecord run = SampleRun(1);
  const SendOutcome outcome = SendToServer(connection, nowhere, &run);
  EXPECT_FALSE(outcome.sent);
  EXPECT_FALSE(outcome.keptHere);
  EXPECT_EQ(outcome.serverCause, make_error_code(ServerError::Unreachable));
  // The local cause is held apart from the server's, so a caller can report both when the run was
  // stored nowhere.
  EXPECT_TRUE(outcome.localCause);
}

}  // namespace
}  // namespace vqx::history
