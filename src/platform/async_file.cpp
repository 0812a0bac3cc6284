/*
 * Gives io_uring refusals their own error category while keeping the system's wording for the
 * errno.
 */
#include "platform/async_file.h"

#include <string>

namespace vqx::platform {
namespace {

class UringRefusedCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "io_uring"; }
  std::string message(int value) const override {
    return std::system_category().message(value);
  }
};

}  // namespace

const std::error_category& UringRefusedCategory() {
  // Error categories compare by address, so every caller must get this one instance.
  static const UringRefusedCategoryImpl category;
  return category;
}

}  // namespace vqx::platform
