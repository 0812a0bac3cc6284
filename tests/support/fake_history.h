#pragma once
// A history of runs in memory for the window's tests: the rows a test puts
// in, newest first, the comparison by the rule of the real one ((first -
// second) / second), a previous comparable run per run as the test says, a
// listing or a deletion that fails on demand, and a record of what was
// deleted.

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/history_access.h"

namespace vqx::test {

class FakeHistory : public ui::HistoryAccess {
 public:
  std::vector<ui::HistoryRow> rows;  // newest first
  std::map<int64_t, int64_t> previous;  // run -> its previous comparable run
  std::string path = "/home/ann/.local/share/veskquarrim/history.sqlite3";
  int listError = 0;    // an errno: the listing fails with it
  int deleteError = 0;  // an errno: every deletion fails with it
  std::vector<int64_t> deleted;
  int listings = 0;

  ui::HistoryListing List() override {
    ++listings;
    ui::HistoryListing listing;
    listing.path = path;
    if (listError != 0) {
      listing.status = platform::Status::FromErrno(listError);
      return listing;
    }
    listing.rows = rows;
    return listing;
  }

  ui::HistoryPair Compare(int64_t first, int64_t second) override {
    ui::HistoryPair pair;
    pair.first = first;
    pair.second = second;
    const ui::HistoryRow* a = Find(first);
    const ui::HistoryRow* b = Find(second);
    if (a == nullptr || b == nullptr) return pair;
    for (std::size_t i = 0; i < pair.changePercent.size(); ++i) {
      if (a->scores[i] && b->scores[i] && *b->scores[i] > 0) {
        pair.changePercent[i] = (*a->scores[i] - *b->scores[i]) / *b->scores[i] * 100.0;
      }
    }
    return pair;
  }

  std::optional<int64_t> PreviousComparable(int64_t id) override {
    auto it = previous.find(id);
    if (it == previous.end()) return std::nullopt;
    return it->second;
  }

  platform::Status Delete(int64_t id) override {
    if (deleteError != 0) return platform::Status::FromErrno(deleteError);
    std::erase_if(rows, [id](const ui::HistoryRow& row) { return row.id == id; });
    deleted.push_back(id);
    return {};
  }

  const ui::HistoryRow* Find(int64_t id) const {
    for (const ui::HistoryRow& row : rows) {
      if (row.id == id) return &row;
    }
    return nullptr;
  }
};

}  // namespace vqx::test
