#pragma once
// What the history window and the scores' tooltips need of the run history:
// the runs newest first as the window shows them, the comparison of two, the
// previous comparable run, and deleting one. The program's is the store of
// src/history behind this; tests install a double (tests/support).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_status.h"
#include "ui/history_html.h"

namespace vqx::ui {

struct HistoryListing {
  std::vector<HistoryRow> rows;  // newest first
  platform::Status status;       // why the history could not be read
  std::string path;              // the history file
};

class HistoryAccess {
 public:
  virtual ~HistoryAccess() = default;
  virtual HistoryListing List() = 0;
  // The change of each result of `first` against `second`.
  virtual HistoryPair Compare(int64_t first, int64_t second) = 0;
  // The run before `id` on the same drive with the same settings, if any.
  virtual std::optional<int64_t> PreviousComparable(int64_t id) = 0;
  [[nodiscard]] virtual platform::Status Delete(int64_t id) = 0;
};

// The history of the window's runs: the test's double once set, else the
// program's (null when there is none, as in a program built without one).
void SetHistoryAccess(HistoryAccess* access);
HistoryAccess* HistoryOfWindow();

// The newest run against its previous comparable run; the newest alone (a
// pair with second 0) when it has none, nothing when there are no runs.
std::optional<HistoryPair> DefaultPair(HistoryAccess& history, const std::vector<HistoryRow>& rows);

}  // namespace vqx::ui
