/*
 * Works out which history a window uses and opens it. A server connection from the settings wins
 * over a chosen file, and that over the default path. Both ways of opening pass through Open,
 * where an opener that has been set takes every call.
 */
#include "ui/history_services.h"

#include "history/connection_text.h"
#include "history/history_path.h"
#include "history/postgresql_store.h"
#include "sysinfo/settings.h"

namespace vqx::ui {
namespace {

HistoryOpener& Opener() {
  // A function-local static, so it exists from the first call and starts empty, which means the
  // built-in stores are used.
  static HistoryOpener opener;
  return opener;
}

}  // namespace

void SetHistoryOpener(HistoryOpener opener) {
  Opener() = std::move(opener);
}

std::string WindowHistoryFile(const std::string& settingsPath) {
  const std::string chosen = sysinfo::ReadSettingString(settingsPath, KEY_HISTORY_FILE, "");
  if (!chosen.empty()) return chosen;
  return history::DefaultHistoryPath();
}

std::string WindowHistoryPath(const std::string& settingsPath) {
  const std::string server = sysinfo::ReadSettingString(settingsPath, KEY_HISTORY_STORE, "");
  // A value that is no server connection is passed over, and the file setting decides.
  if (history::IsServerConnection(server)) return server;
  return WindowHistoryFile(settingsPath);
}

std::string ShownHistoryPlace(const std::string& place) {
  return history::IsServerConnection(place) ? history::ShownConnection(place) : place;
}

namespace {

OpenedHistory Open(const std::string& path, history::Access access) {
  if (Opener()) return Opener()(path, access);
  // WindowHistoryPath may return an empty place; it becomes ENOENT before any built-in store is
  // asked.
  if (path.empty()) return std::error_code(ENOENT, std::system_category());
  if (history::IsServerConnection(path)) return history::OpenPostgresHistory(path);
  return history::OpenSqliteHistory(path, access);
}

}  // namespace

OpenedHistory OpenWindowHistory(const std::string& path) {
  OpenedHistory opened = Open(path, history::Access::ReadWrite);
  if (opened) return opened;
  if (OpenedHistory readable = Open(path, history::Access::ReadOnly)) return readable;
  // The read-only attempt failed too, so its error is dropped for the first one.
  return opened;
}

OpenedHistory ReadWindowHistory(const std::string& path) {
  return Open(path, history::Access::ReadOnly);
}

}  // namespace vqx::ui
