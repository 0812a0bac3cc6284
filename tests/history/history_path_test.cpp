#include "history/history_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace vqx::history {
namespace {

class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = getenv(name)) saved_ = value;
  }
  ~SavedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(HistoryPath, TheDataFolderOfXdgElseOfHome) {
  SavedVariable home("HOME");
  SavedVariable data("XDG_DATA_HOME");
  setenv("HOME", "/home/tester", 1);
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(DefaultHistoryPath(), "/xdg/data/veskquarrim/history.sqlite3");
  setenv("XDG_DATA_HOME", "relative/data", 1);  // relative paths are ignored
  EXPECT_EQ(DefaultHistoryPath(), "/home/tester/.local/share/veskquarrim/history.sqlite3");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultHistoryPath(), "/home/tester/.local/share/veskquarrim/history.sqlite3");
  unsetenv("HOME");
  EXPECT_EQ(DefaultHistoryPath(), "");
}

}  // namespace
}  // namespace vqx::history
