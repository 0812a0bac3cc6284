/*
 * Lets the test folder's own failure causes travel as a std::error_code beside errno values, each
 * with text a message can show.
 */
#include <string>

#include "platform/file_status.h"

namespace vqx::platform {
namespace {

class TestFolderCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "test folder"; }
  std::string message(int value) const override {
    switch (static_cast<TestFolderError>(value)) {
      case TestFolderError::NotListedFileSystem:
        return "Not on the file system the drive list showed";
      case TestFolderError::Replaced:
        return "Replaced by something the run did not create";
    }
    return "Unknown test folder error";
  }
};

}  // namespace

// Error codes compare their category by address, so make_error_code must get this one object on
// each call.
const std::error_category& TestFolderCategory() {
  static const TestFolderCategoryImpl category;
  return category;
}

}  // namespace vqx::platform
