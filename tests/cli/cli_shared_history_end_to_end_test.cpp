// vqx-cli with its history on a shared PostgreSQL server (--store): the real
// program against a real server of the test's own, up, away and back, and
// never a password in what it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_process.h"
#include "support/history_fixture.h"
#include "support/postgres_server.h"

namespace vqx::cli {
namespace {

using history::testing::TempFolder;
using testing::ProcessResult;
using testing::RunProcess;
using vqx::testing::PostgresServer;

const std::string CLI = VQX_CLI_PATH;
constexpr const char* PASSWORD = "s3cret-horse";

// Each test gets its own server, folder and local history file. SetUp makes the role "lab" with a
// password and builds the address that the tests hand to --store.
class CliSharedHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    VQX_REQUIRE_POSTGRES(server_);
    ASSERT_TRUE(server_.RequirePassword("lab", PASSWORD)) << server_.Problem();
    std::string out;
    // PostgreSQL may keep roles that do not own the public schema from creating tables there, so
    // lab is given that right explicitly.
    ASSERT_TRUE(server_.Sql("GRANT CREATE ON SCHEMA public TO lab", &out)) << out;
    std::string socket;
    // The host part of a URI would end at the first slash, so the socket folder's slashes are
    // percent-encoded: /tmp/pg becomes %2Ftmp%2Fpg. libpq decodes it and takes a host that begins
    // with a slash as a socket folder.
    for (const char c : server_.SocketDir()) socket += c == '/' ? std::string("%2F") : std::string(1, c);
    store_ = "postgresql://lab:" + std::string(PASSWORD) + "@" + socket + ":" +
             std::to_string(PostgresServer::kPort) + "/postgres?connect_timeout=5";
  }

  // Runs vqx-cli with the test's history file; no output may hold the password.
  ProcessResult Cli(std::vector<std::string> args) {
    // Added to each call, so the tests do not touch the history of the user who runs them.
    args.insert(args.end(), {"--history-file", local_});
    ProcessResult result = RunProcess(CLI, args);
    EXPECT_EQ(result.out.find(PASSWORD), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(PASSWORD), std::string::npos) << result.err;
    return result;
  }

  // The smallest useful run: 8 MB, one pass of 100 ms. The store is a parameter so that a test can
  // pass an address with a wrong password.
  ProcessResult ShortRun(const std::string& store) {
    return Cli({"--test", "seq", "--size", "8", "--passes", "1", "--pass-ms", "100", "--json",
                "--dir", folder_.Path().string(), "--store", store});
  }

  // Returns the count as the server's text with its line end, which is why callers compare with
  // "2\n" and not with a number.
  std::string ServerCount(const char* table) {
    std::string out;
    EXPECT_TRUE(server_.Sql(std::string("SELECT count(*) FROM ") + table, &out)) << out;
    return out;
  }

  static int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  PostgresServer server_;
  TempFolder folder_;
  // Built from folder_, so it must stay declared after it: members are initialized in the order of
  // declaration.
  std::string local_ = folder_ / "history.sqlite3";
  std::string store_;
};

TEST_F(CliSharedHistory, RunsGoToTheServerAndItsHistoryListsComparesAndForgets) {
  const ProcessResult first = ShortRun(store_);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // A run that reached the server says nothing about the history.
  EXPECT_EQ(first.err.find("history"), std::string::npos) << first.err;
  ASSERT_EQ(ShortRun(store_).exitCode, 0);
  EXPECT_EQ(ServerCount("runs"), "2\n");

  const ProcessResult listed = Cli({"--history", "--csv", "--store", store_});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(Lines(listed.out), 3) << listed.out;  // the head and two runs
  // The ids and the host, from the list's first column and fourth.
  std::vector<std::string> ids;
  std::string host;
  // Starts behind the head line. Each turn of the loop then takes one line and moves at past its
  // line end.
  size_t at = listed.out.find('\n') + 1;
  while (at < listed.out.size()) {
    const std::string line = listed.out.substr(at, listed.out.find('\n', at) - at);
    ids.push_back(line.substr(0, line.find(',')));
    size_t field = 0;
    // Three commas are passed to reach the fourth column: in "a,b,c,h,x" field goes 2, 4, 6, and 6
    // is where "h" starts.
    for (int i = 0; i < 3; ++i) field = line.find(',', field) + 1;
    host = line.substr(field, line.find(',', field) - field);
    at = listed.out.find('\n', at) + 1;
  }
  ASSERT_EQ(ids.size(), 2u);
  ASSERT_FALSE(host.empty());

  const ProcessResult ofHost = Cli({"--history", "--csv", "--host", host, "--store", store_});
  ASSERT_EQ(ofHost.exitCode, 0) << ofHost.err;
  EXPECT_EQ(Lines(ofHost.out), 3);
  const ProcessResult ofOther = Cli({"--history", "--csv", "--host", "no-such-host", "--store", store_});
  ASSERT_EQ(ofOther.exitCode, 0) << ofOther.err;
  // A host without runs is no error: the head line alone is printed.
  EXPECT_EQ(Lines(ofOther.out), 1);

  // The ids are given in the reverse of the list's order, so the checks below show that A is the
  // first argument and not the first in the list.
  const ProcessResult compared = Cli({"--compare", ids[1], ids[0], "--store", store_});
  ASSERT_EQ(compared.exitCode, 0) << compared.err;
  EXPECT_NE(compared.out.find("A: " + ids[1]), std::string::npos) << compared.out;
  EXPECT_NE(compared.out.find("B: " + ids[0]), std::string::npos) << compared.out;
  EXPECT_NE(compared.out.find(" %\n"), std::string::npos) << compared.out;
  const ProcessResult forgotten = Cli({"--forget", ids[0], "--store", store_});
  ASSERT_EQ(forgotten.exitCode, 0) << forgotten.err;
  EXPECT_EQ(ServerCount("runs"), "1\n");
  const ProcessResult unknown = Cli({"--forget", ids[0], "--store", store_});
  // The run is already gone, so forgetting it again ends with 2, unlike the 1 that a failed server
  // gives in the tests below.
  EXPECT_EQ(unknown.exitCode, 2) << unknown.err;
  // Nothing waited, so nothing was kept on this computer.
  EXPECT_FALSE(std::filesystem::exists(local_));
}

TEST_F(CliSharedHistory, ARunWhileTheServerIsAwayIsKeptHereAndSentOnceBySync) {
  ASSERT_TRUE(server_.Stop()) << server_.Problem();
  const ProcessResult away = ShortRun(store_);
  // The measurement itself succeeded, so a history that cannot be sent is only a warning and the
  // results are still printed.
  ASSERT_EQ(away.exitCode, 0) << away.err;
  EXPECT_NE(away.out.find("\"SequentialRead\""), std::string::npos) << away.out;
  EXPECT_NE(away.err.find("could not be sent to the history server"), std::string::npos) << away.err;
  // The address is shown with its password masked, so the user can still tell which server was
  // meant.
  EXPECT_NE(away.err.find("postgresql://lab:***@"), std::string::npos) << away.err;
  // Without --store the local file is read: the head and the one run that was kept.
  const ProcessResult here = Cli({"--history", "--csv"});
  EXPECT_EQ(Lines(here.out), 2) << here.out;

  const ProcessResult stillAway = Cli({"--sync", "--store", store_});
  // A sync that leaves runs waiting fails, since sending them was all it was asked to do.
  EXPECT_EQ(stillAway.exitCode, 1);
  EXPECT_NE(stillAway.err.find("1 still waiting"), std::string::npos) << stillAway.err;

  ASSERT_TRUE(server_.Start()) << server_.Problem();
  const ProcessResult synced = Cli({"--sync", "--store", store_});
  ASSERT_EQ(synced.exitCode, 0) << synced.err;
  EXPECT_NE(synced.out.find("1 waiting run sent"), std::string::npos) << synced.out;
  EXPECT_NE(synced.out.find("0 still waiting"), std::string::npos) << synced.out;
  // A second sync finds nothing to send, and the count of one below shows that the first did not
  // store the run twice.
  const ProcessResult again = Cli({"--sync", "--store", store_});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("0 waiting runs sent"), std::string::npos) << again.out;
  EXPECT_EQ(ServerCount("runs"), "1\n");

  // The next run sends what waits too: one kept while away, sent with it.
  ASSERT_TRUE(server_.Stop());
  ASSERT_EQ(ShortRun(store_).exitCode, 0);
  ASSERT_TRUE(server_.Start());
  const ProcessResult next = ShortRun(store_);
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.err.find("history"), std::string::npos) << next.err;
  // One from the sync above, one kept while the server was away, and the new one.
  EXPECT_EQ(ServerCount("runs"), "3\n");
}

TEST_F(CliSharedHistory, AServerThatRefusesSaysWhyWithoutThePassword) {
  std::string wrong = store_;
  wrong.replace(wrong.find(PASSWORD), std::string(PASSWORD).size(), "wrong-battery");
  const ProcessResult refused = ShortRun(wrong);
  ASSERT_EQ(refused.exitCode, 0) << refused.err;
  EXPECT_NE(refused.err.find("password authentication failed"), std::string::npos) << refused.err;
  // Cli looks only for the right password in the output, so the wrong one has to be looked for
  // here.
  EXPECT_EQ(refused.err.find("wrong-battery"), std::string::npos) << refused.err;

  const ProcessResult listed = Cli({"--history", "--store", wrong});
  // Listing needs the server, so the refusal that was a warning for a run is a failure here.
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_NE(listed.err.find("refused"), std::string::npos) << listed.err;
  EXPECT_EQ(listed.err.find("wrong-battery"), std::string::npos) << listed.err;

  // A file path is not a server address; it is refused as a usage error, with 2.
  const ProcessResult notOne = Cli({"--history", "--store", "/home/me/history.sqlite3"});
  EXPECT_EQ(notOne.exitCode, 2);
  EXPECT_NE(notOne.err.find("--store takes"), std::string::npos) << notOne.err;
}

}  // namespace
}  // namespace vqx::cli
