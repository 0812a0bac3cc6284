#include "history/history_status.h"

#include <string>

namespace vqx::history {
namespace {

class Category : public std::error_category {
 public:
  const char* name() const noexcept override { return "history"; }
  std::string message(int value) const override {
    switch (static_cast<HistoryError>(value)) {
      case HistoryError::UnknownRun:
        return "No run with this id";
      case HistoryError::AlreadyStored:
        return "The run is stored already";
      case HistoryError::NewerSchema:
        return "Written by a newer version of the program (read only)";
      case HistoryError::NotADatabase:
        return "Not a history database";
      case HistoryError::Busy:
        return "Locked by another program for too long";
      case HistoryError::ReadOnly:
        return "Opened for reading only";
      case HistoryError::Corrupt:
        return "The history database is damaged";
      case HistoryError::Failed:
        break;
    }
    return "The history database refused the change";
  }
};

}  // namespace

const std::error_category& HistoryCategory() {
  static const Category category;
  return category;
}

}  // namespace vqx::history
