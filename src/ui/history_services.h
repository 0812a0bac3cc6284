#pragma once
// Where the window's history is and how it is opened: the SQLite file of the
// setting "HistoryFile", else $XDG_DATA_HOME/veskquarrim/history.sqlite3; a
// test's store once set.

#include <functional>
#include <memory>
#include <string>

#include "history/history_store.h"
#include "history/sqlite_store.h"

namespace vqx::ui {

using OpenedHistory = history::Found<std::unique_ptr<history::HistoryStore>>;
using HistoryOpener = std::function<OpenedHistory(const std::string& path, history::Access access)>;

// The setting that names the history file.
inline constexpr const char* KEY_HISTORY_FILE = "HistoryFile";
// The setting that names a shared server keeping the history instead (a
// libpq connection string or postgresql:// URI); the file then holds only
// the runs the server could not take yet.
inline constexpr const char* KEY_HISTORY_STORE = "HistoryStore";
// The setting that keeps runs of the window out of the history when 0.
inline constexpr const char* KEY_HISTORY = "History";

// An empty function restores the system's (history::OpenSqliteHistory).
void SetHistoryOpener(HistoryOpener opener);

// The history of the window whose settings are at `settingsPath`: the
// server of "HistoryStore" when it is set, else the history file; "" when no
// data folder is known.
std::string WindowHistoryPath(const std::string& settingsPath);
// The history file itself, also where a server's runs wait when it is away.
std::string WindowHistoryFile(const std::string& settingsPath);
// How a history place may be shown: a server's connection without its password.
std::string ShownHistoryPlace(const std::string& place);
// That file opened for reading and changes, or, when it cannot be written (a
// read-only file or folder), for reading alone; the first refusal when
// neither works, since it says most (a file that is no database, a folder
// the user may not write).
OpenedHistory OpenWindowHistory(const std::string& path);
// That file opened for reading alone: a missing file stays missing.
OpenedHistory ReadWindowHistory(const std::string& path);

}  // namespace vqx::ui
