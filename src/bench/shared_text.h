#pragma once
// A text that one thread replaces while another may read it: readers always
// get a whole value, never a half-written one.

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace vqx::bench {

class SharedText {
 public:
  SharedText() : value_(std::make_shared<const std::string>()) {}
  explicit SharedText(std::string initial)
      : value_(std::make_shared<const std::string>(std::move(initial))) {}
  void Set(std::string text) {
    auto fresh = std::make_shared<const std::string>(std::move(text));
    std::lock_guard lock(mutex_);
    value_.swap(fresh);
  }
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return *value_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::string> value_;
};

}  // namespace vqx::bench
