#include "history/connection_text.h"

#include <gtest/gtest.h>

namespace vqx::history {
namespace {

struct Case {
  const char* written;
  const char* shown;
};

class ShownConnectionTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShownConnectionTest, HidesEveryPasswordAndKeepsTheRest) {
  const std::string shown = ShownConnection(GetParam().written);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(shown.find("s3cr"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ShownConnectionTest,
    ::testing::Values(
        Case{"postgresql://vqx:s3cret@db.lab:5433/runs?sslmode=require",
             "postgresql://vqx:***@db.lab:5433/runs?sslmode=require"},
        Case{"postgres://vqx:s3cr@t@db.lab/runs", "postgres://vqx:***@db.lab/runs"},
        Case{"postgresql://vqx@db.lab/runs?password=s3cret&sslmode=verify-full",
             "postgresql://vqx@db.lab/runs?password=***&sslmode=verify-full"},
        Case{"POSTGRESQL://vqx:s3cret@%2Frun%2Fpg/runs", "POSTGRESQL://vqx:***@%2Frun%2Fpg/runs"},
        Case{"postgresql://db.lab/runs", "postgresql://db.lab/runs"},
        Case{"postgresql://vqx:s3cret@db.lab", "postgresql://vqx:***@db.lab"},
        Case{"host=db.lab user=vqx password=s3cret dbname=runs",
             "host=db.lab user=vqx password=*** dbname=runs"},
        Case{"host=db.lab password = 's3cr''et x' dbname=runs",
             "host=db.lab password = *** dbname=runs"},
        Case{"password='s3cr\\'et' host=/run/pg", "password=*** host=/run/pg"},
        Case{"PassWord=s3cret", "PassWord=***"},
        Case{"host=/tmp/pg dbname=runs", "host=/tmp/pg dbname=runs"}));

TEST(IsServerConnectionTest, TellsConnectionsFromFilePaths) {
  EXPECT_TRUE(IsServerConnection("postgresql://db.lab/runs"));
  EXPECT_TRUE(IsServerConnection("postgres://db.lab/runs"));
  EXPECT_TRUE(IsServerConnection("host=/tmp/pg dbname=runs"));
  EXPECT_TRUE(IsServerConnection("dbname=runs"));
  EXPECT_FALSE(IsServerConnection("/home/me/history.sqlite3"));
  EXPECT_FALSE(IsServerConnection("/home/me/a=b/history.sqlite3"));
  EXPECT_FALSE(IsServerConnection("history.sqlite3"));
}

}  // namespace
}  // namespace vqx::history
