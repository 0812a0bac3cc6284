#pragma once
// Where this user's history file is unless a setting or an option names another.

#include <string>

namespace vqx::history {

// `dataHome`/veskquarrim/history.sqlite3; "" when `dataHome` is empty.
std::string HistoryPathIn(const std::string& dataHome);
// In $XDG_DATA_HOME, else ~/.local/share; "" when neither is known.
std::string DefaultHistoryPath();

}  // namespace vqx::history
