#include "history/history_path.h"

#include "platform/config_dir.h"

namespace vqx::history {

std::string HistoryPathIn(const std::string& dataHome) {
  if (dataHome.empty()) return {};
  return dataHome + "/veskquarrim/history.sqlite3";
}

std::string DefaultHistoryPath() { return HistoryPathIn(platform::UserDataHome()); }

}  // namespace vqx::history
