// What every history store does, whatever keeps its runs: one suite, run
// over each store's factory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "history/history_store.h"
#include "history/postgresql_store.h"
#include "history/sqlite_store.h"
#include "support/history_fixture.h"
#include "support/postgres_server.h"

namespace vqx::history {
namespace {

using testing::SampleRun;
using testing::TempFolder;

struct StoreFactory {
  const char* name;
  // A new, empty store whose data lives in `folder`; a second call with the
  // same folder opens another connection to the same store.
  std::function<std::unique_ptr<HistoryStore>(const TempFolder& folder)> open;
  // Why the store cannot be had on this machine ("" when it can); such a
  // store's tests are skipped, except in CI, which installs every store.
  std::function<std::string()> unavailable = [] { return std::string(); };
};

std::unique_ptr<HistoryStore> OpenSqlite(const TempFolder& folder) {
  Found<std::unique_ptr<HistoryStore>> store =
      OpenSqliteHistory(folder / "history.sqlite3", Access::ReadWrite);
  EXPECT_TRUE(store) << store.error().message();
  return store ? std::move(*store) : nullptr;
}

// Test names and messages show the store's name, not the factory's bytes.
void PrintTo(const StoreFactory& factory, std::ostream* out) { *out << factory.name; }

// One server for the test process, one database for each test's folder.
vqx::testing::PostgresServer& SharedServer() {
  static vqx::testing::PostgresServer server;
  return server;
}

std::string PostgresUnavailable() {
  vqx::testing::PostgresServer& server = SharedServer();
  if (server.Unavailable()) return server.Problem();
  return "";
}

std::unique_ptr<HistoryStore> OpenPostgres(const TempFolder& folder) {
  vqx::testing::PostgresServer& server = SharedServer();
  EXPECT_TRUE(server.Running()) << server.Problem();
  static std::mutex lock;
  static std::map<std::string, std::string> databases;
  std::string database;
  {
    std::lock_guard<std::mutex> held(lock);
    std::string& name = databases[folder.Path().string()];
    if (name.empty()) {
      name = "contract_" + std::to_string(databases.size());
      std::string out;
      EXPECT_TRUE(server.Sql("CREATE DATABASE " + name, &out)) << out;
    }
    database = name;
  }
  std::string reason;
  Found<std::unique_ptr<HistoryStore>> store =
      OpenPostgresHistory(server.ConnectionString(database), &reason);
  EXPECT_TRUE(store) << store.error().message() << ": " << reason;
  return store ? std::move(*store) : nullptr;
}

class HistoryStoreContract : public ::testing::TestWithParam<StoreFactory> {
 protected:
  void SetUp() override {
    if (const std::string why = GetParam().unavailable(); !why.empty()) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") FAIL() << "needed in CI: " << why;
      GTEST_SKIP() << why;
    }
    store_ = GetParam().open(folder_);
    ASSERT_NE(store_, nullptr);
  }

  std::vector<std::string> Ids(const RunFilter& filter) {
    Found<std::vector<RunRecord>> runs = store_->List(filter);
    EXPECT_TRUE(runs) << runs.error().message();
    std::vector<std::string> ids;
    if (runs) {
      for (const RunRecord& run : *runs) ids.push_back(run.id);
    }
    return ids;
  }

  TempFolder folder_;
  std::unique_ptr<HistoryStore> store_;
};

TEST_P(HistoryStoreContract, AStoredRunReadsBackFieldByField) {
  RunRecord stopped = SampleRun(2);
  stopped.stopped = true;
  stopped.results.resize(3);  // what it finished before the stop
  stopped.results[2].drivePercent.reset();
  stopped.asyncBackend = "";
  stopped.drive.model = "";
  ASSERT_TRUE(store_->Add(SampleRun(1)));
  ASSERT_TRUE(store_->Add(stopped));

  Found<RunRecord> first = store_->Get(SampleRun(1).id);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, SampleRun(1));
  Found<RunRecord> second = store_->Get(stopped.id);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(*second, stopped);

  // Another connection sees the same.
  std::unique_ptr<HistoryStore> other = GetParam().open(folder_);
  ASSERT_NE(other, nullptr);
  Found<std::vector<RunRecord>> listed = other->List({});
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0], stopped);  // the later start first
  EXPECT_EQ((*listed)[1], SampleRun(1));
}

TEST_P(HistoryStoreContract, ListsNewestFirstByDriveHostAndLimit) {
  std::vector<RunRecord> runs;
  for (int n = 1; n <= 6; ++n) runs.push_back(SampleRun(n));
  runs[1].drive = {"C", "/", "btrfs", "/dev/sda2", ""};
  runs[3].drive = runs[1].drive;
  runs[4].host = "other-host";
  // Stored out of order: the list follows the start times.
  for (int i : {2, 0, 5, 1, 4, 3}) ASSERT_TRUE(store_->Add(runs[static_cast<std::size_t>(i)]));

  const auto id = [&](int n) { return SampleRun(n).id; };
  EXPECT_EQ(Ids({}), (std::vector<std::string>{id(6), id(5), id(4), id(3), id(2), id(1)}));
  for (const std::string drive : {"C", "/", "/dev/sda2"}) {
    EXPECT_EQ(Ids({drive, "", 0}), (std::vector<std::string>{id(4), id(2)})) << drive;
  }
  EXPECT_EQ(Ids({"D", "", 0}), (std::vector<std::string>{id(6), id(5), id(3), id(1)}));
  EXPECT_EQ(Ids({"", "other-host", 0}), std::vector<std::string>{id(5)});
  EXPECT_EQ(Ids({"D", "", 2}), (std::vector<std::string>{id(6), id(5)}));
  EXPECT_EQ(Ids({"E", "", 0}), std::vector<std::string>{});
  // The runs of a limited list come with all their results.
  Found<std::vector<RunRecord>> limited = store_->List({"", "", 1});
  ASSERT_TRUE(limited);
  ASSERT_EQ(limited->size(), 1u);
  EXPECT_EQ(limited->front(), runs[5]);
}

TEST_P(HistoryStoreContract, ARunIsStoredOnce) {
  ASSERT_TRUE(store_->Add(SampleRun(1)));
  RunRecord again = SampleRun(1);
  again.comment = "a second copy";
  const Status twice = store_->Add(again);
  EXPECT_EQ(twice.error(), HistoryError::AlreadyStored);
  Found<RunRecord> kept = store_->Get(again.id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, SampleRun(1));
  EXPECT_EQ(Ids({}).size(), 1u);
}

TEST_P(HistoryStoreContract, ARunWhoseResultsCannotBeStoredLeavesNothing) {
  RunRecord broken = SampleRun(1);
  broken.results.push_back(broken.results[0]);  // the same result twice
  EXPECT_FALSE(store_->Add(broken));
  EXPECT_EQ(store_->Get(broken.id).error(), HistoryError::UnknownRun);
  EXPECT_TRUE(Ids({}).empty());
  EXPECT_TRUE(store_->Add(SampleRun(1)));  // the id is free
}

TEST_P(HistoryStoreContract, ForgetRemovesOneRunWithItsResults) {
  ASSERT_TRUE(store_->Add(SampleRun(1)));
  ASSERT_TRUE(store_->Add(SampleRun(2)));
  ASSERT_TRUE(store_->Forget(SampleRun(1).id));
  EXPECT_EQ(Ids({}), std::vector<std::string>{SampleRun(2).id});
  EXPECT_EQ(store_->Get(SampleRun(1).id).error(), HistoryError::UnknownRun);
  EXPECT_EQ(store_->Forget(SampleRun(1).id).error(), HistoryError::UnknownRun);
  // Its results went with it: the same id stores anew with its own.
  RunRecord fewer = SampleRun(1);
  fewer.results.resize(2);
  ASSERT_TRUE(store_->Add(fewer));
  Found<RunRecord> back = store_->Get(fewer.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->results.size(), 2u);
}

TEST_P(HistoryStoreContract, UnknownIdsAreSaidSo) {
  EXPECT_EQ(store_->Get("0123456789abcdef0123456789abcdef").error(), HistoryError::UnknownRun);
  EXPECT_EQ(store_->Get("").error(), HistoryError::UnknownRun);
  EXPECT_EQ(store_->Forget("0123456789abcdef0123456789abcdef").error(),
            HistoryError::UnknownRun);
  EXPECT_FALSE(store_->WriteRefusal());
}

TEST_P(HistoryStoreContract, EightConnectionsAddingAtOnceAreAllStored) {
  std::vector<std::thread> writers;
  std::vector<std::string> failures(8);
  for (int n = 0; n < 8; ++n) {
    writers.emplace_back([&, n] {
      std::unique_ptr<HistoryStore> own = GetParam().open(folder_);
      if (own == nullptr) {
        failures[static_cast<std::size_t>(n)] = "not opened";
        return;
      }
      const Status added = own->Add(SampleRun(n + 1));
      if (!added) failures[static_cast<std::size_t>(n)] = added.error().message();
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<std::string>(8));
  EXPECT_EQ(Ids({}).size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Stores, HistoryStoreContract,
                         ::testing::Values(StoreFactory{"Sqlite", OpenSqlite},
                                           StoreFactory{"Postgres", OpenPostgres,
                                                        PostgresUnavailable}),
                         [](const ::testing::TestParamInfo<StoreFactory>& factory) {
                           return std::string(factory.param.name);
                         });

}  // namespace
}  // namespace vqx::history
