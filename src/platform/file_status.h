#pragma once
// The result of a file call: success, or the cause of its failure (the errno
// of the system call that failed, or a check of the test folder), so that a
// message can name the reason.

#include <system_error>
#include <type_traits>

namespace vqx::platform {

// Causes that are checks of this service rather than a failed system call.
enum class TestFolderError {
  // The folder is no longer on the file system the drive list showed (it was
  // unmounted, or something else is mounted there now).
  NotListedFileSystem = 1,
  // The name of the test file or folder now holds something else than what
  // the run created (a replaced file, a hard link, a swapped folder).
  Replaced,
};
const std::error_category& TestFolderCategory();
inline std::error_code make_error_code(TestFolderError e) {
  return {static_cast<int>(e), TestFolderCategory()};
}

}  // namespace vqx::platform

template <>
struct std::is_error_code_enum<vqx::platform::TestFolderError> : std::true_type {};

namespace vqx::platform {

// Success, or the cause of a failure. True when the call succeeded, so that
// `if (!file.Write(...))` reads as it did when calls returned bool.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(std::error_code error) : error_(error) {}  // NOLINT: a cause is a failed status
  Status(TestFolderError error) : error_(make_error_code(error)) {}  // NOLINT
  static Status FromErrno(int value) {
    return Status(std::error_code(value, std::system_category()));
  }

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const std::error_code& error() const { return error_; }

 private:
  std::error_code error_;
};

}  // namespace vqx::platform
