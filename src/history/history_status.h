#pragma once
// What a history call returns: success, a value, or the cause of its
// failure. A cause is the errno of the system call that failed where the
// database library knows one (ENOSPC, EACCES, EROFS), else one of the
// history's own reasons below.

#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/file_status.h"

namespace vqx::history {

enum class HistoryError {
  UnknownRun = 1,    // no stored run has this id
  AlreadyStored,     // a run with this id is stored already; nothing changed
  NewerSchema,       // written by a newer version of the program: read only
  NotADatabase,      // the file holds something else
  Busy,              // another program held the history past the wait
  ReadOnly,          // opened for reading only
  Corrupt,           // the database is damaged
  Failed,            // any other refusal of the database
};
const std::error_category& HistoryCategory();
inline std::error_code make_error_code(HistoryError e) {
  return {static_cast<int>(e), HistoryCategory()};
}

}  // namespace vqx::history

template <>
struct std::is_error_code_enum<vqx::history::HistoryError> : std::true_type {};

namespace vqx::history {

using platform::Status;

// A value, or why there is none.
template <typename T>
class [[nodiscard]] Found {
 public:
  Found(T value) : value_(std::move(value)) {}                // NOLINT: a value is a success
  Found(std::error_code error) : error_(error) {}             // NOLINT: a cause is a failure
  Found(HistoryError error) : error_(make_error_code(error)) {}  // NOLINT

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const std::error_code& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::error_code error_;
};

}  // namespace vqx::history
