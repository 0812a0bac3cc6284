/*
 * Holds one process-wide pointer to the history in use, stored as given and not freed here, and
 * picks the pair a comparison starts with, taking the front row as the newest.
 */
#include "ui/history_access.h"

namespace vqx::ui {
namespace {

HistoryAccess* installed = nullptr;

}  // namespace

void SetHistoryAccess(HistoryAccess* access) {
  installed = access;
}

HistoryAccess* HistoryOfWindow() {
  return installed;
}

std::optional<HistoryPair> DefaultPair(HistoryAccess& history, const std::vector<HistoryRow>& rows) {
  if (rows.empty()) return std::nullopt;
  const int64_t newest = rows.front().id;
  if (const std::optional<int64_t> previous = history.PreviousComparable(newest)) {
    return history.Compare(newest, *previous);
  }
  HistoryPair alone;
  alone.first = newest;
  return alone;
}

}  // namespace vqx::ui
